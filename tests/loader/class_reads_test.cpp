// Strict mode warns of an argument read as a class it is not (mxGetPr or
// mxGetPi of one that is not double, a typed accessor's null) whose class the
// plug-in never asked during the call, and of a sparse argument whose values
// were read without asking during the call whether it is sparse; the call's
// results are kept.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "arrays.h"
#include "mx_host.h"
#include "plugin_call.h"

namespace mexhost::testing {
namespace {

// Calls the plug-in reads_classes with arrays of many classes and holds what strict mode reports
// of its reads to exact text. A row's mode goes in as the first argument and picks what the
// plug-in does; the arrays its make_args builds follow. The parameterised test makes that same
// call under three loader settings, and one list of misreads is turned by warnings into console
// text and by strict_lines into error text. Two plain tests at the end cover an array passed twice
// and a call that crashes.
struct ClassReadCase {
  const char* name;
  const char* mode;
  std::function<std::vector<ArrayPtr>()> make_args;  // the arguments after the mode
  std::vector<std::string> misreads;                 // what strict mode reports, in order
  double pointers;                                   // the plug-in's answer: pointers it got that were not null
  const char* error = nullptr;                       // the plug-in's own error, if it fails
};
// Lets GoogleTest name the row in a failure message instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& out, const ClassReadCase& c) { return out << c.name; }

// The form misreads take inside an error message: one line each, with a newline between lines but
// none after the last, and without the plug-in's name. An empty list gives an empty string.
std::string strict_lines(const std::vector<std::string>& misreads) {
  std::string text;
  for (const std::string& m : misreads) text += (text.empty() ? "" : "\n") + ("Strict check: the plug-in " + m);
  return text;
}

// The form misreads take on the console when the call goes on: each line carries the warning
// prefix and the plug-in's name and ends in a newline, the last one too.
std::string warnings(const std::vector<std::string>& misreads) {
  std::string text;
  for (const std::string& m : misreads) text += "Warning: Strict check: the plug-in reads_classes " + m + "\n";
  return text;
}

// A 2-by-2 with room for one value, true at (1, 1). The column starts become 0, 1, 1: column 1
// holds entry 0 and column 2 holds nothing. The row index is not written, so this relies on a new
// array's indices being 0.
ArrayPtr sparse_logical() {
  ArrayPtr s(mxCreateSparseLogicalMatrix_730(2, 2, 1));
  mxGetLogicals(s.get())[0] = true;
  mxGetJc_730(s.get())[1] = 1;
  mxGetJc_730(s.get())[2] = 1;
  return s;
}

// 3-by-2 with nzmax values, the first two stored: 1 at (1, 1), 2 at (3, 2).
ArrayPtr sparse_double(std::size_t nzmax, bool complex = false) {
  // nzmax must be at least 2, because entries 0 and 1 are written whatever it is. A larger nzmax
  // leaves unused room, which lets a row tell nzmax from the number of values stored.
  ArrayPtr s(mxCreateSparse_730(3, 2, nzmax, complex ? mxCOMPLEX : mxREAL));
  mxGetPr(s.get())[0] = 1;
  mxGetPr(s.get())[1] = 2;
  if (complex) mxGetPi(s.get())[1] = 5;
  // Row indices count from 0, so 2 is the third row. The column starts become 0, 1, 2, one entry
  // for each column.
  mxGetIr_730(s.get())[1] = 2;
  mxGetJc_730(s.get())[1] = 1;
  mxGetJc_730(s.get())[2] = 2;
  return s;
}

// The 6 is fixed in the text, so this fits only the 3-by-2 arrays of sparse_double; the row for
// the 2-by-2 sparse logical spells out its own message with 4. The position counts the mode as
// argument 1, so a row's first array is 2.
std::string read_as_full(int position, const char* array, const char* function, int nzmax) {
  return "read argument " + std::to_string(position) + ", " + array + ", as full with " + function +
         " without asking whether it is sparse (its values block holds the nzmax = " + std::to_string(nzmax) +
         " stored values, not the m*n = 6 elements).";
}

// The rows run as Loader/ClassReads, while the plain tests at the end run as ClassReads, so a test
// filter needs both names to select everything here.
class ClassReads : public ::testing::TestWithParam<ClassReadCase> {};

// The strict call comes first because its error is what the strictest call is compared with later.
// All three calls get the same arrays.
TEST_P(ClassReads, AreWarnedOfInStrictModeAndErrorsWhenWarningsAre) {
  const ClassReadCase& c = GetParam();
  std::vector<ArrayPtr> owned = c.make_args();
  ArrayPtr mode = text(c.mode);
  std::vector<const mxArray*> args{mode.get()};
  // These are borrowed pointers: owned and mode keep the arrays alive and must outlast all three
  // calls.
  for (const ArrayPtr& a : owned) args.push_back(a.get());

  CallOutcome strict = call_plugin("reads_classes", 1, args);
  // When the plug-in itself fails, its misreads are not lost: they follow its own message in the
  // error, each on a new line.
  if (c.error != nullptr) {
    std::string message = c.error;
    if (!c.misreads.empty()) message += "\n" + strict_lines(c.misreads);
    EXPECT_TRUE(failed_with(strict, message));
  } else {
    // This must stop the test on failure, since the checks after it read the first result.
    ASSERT_TRUE(succeeded(strict));
    EXPECT_EQ(strict.console, warnings(c.misreads));
    EXPECT_EQ(real_of(strict.results.at(0).get()), std::vector<double>{c.pointers});
  }

  // With strict mode off nothing may be reported, and the answer must be the same as in the strict
  // call: the checks observe reads without changing what the accessors return.
  CallOutcome lenient = call_plugin("reads_classes", 1, args, false);
  EXPECT_EQ(lenient.console, "");
  if (c.error == nullptr) {
    EXPECT_EQ(real_of(lenient.results.at(0).get()), std::vector<double>{c.pointers});
  }

  // Here a warning becomes an error. A call that already failed must give the same error as in
  // strict mode, a call with no misreads must still succeed silently, and one with misreads fails
  // with those lines as its whole message.
  CallOutcome strictest = call_plugin_with(strictest_loader(), "reads_classes", 1, args);
  if (c.error != nullptr) {
    EXPECT_EQ(strictest.error, strict.error);
  } else if (c.misreads.empty()) {
    EXPECT_TRUE(succeeded(strictest));
    EXPECT_EQ(strictest.console, "");
  } else {
    EXPECT_TRUE(failed_with(strictest, strict_lines(c.misreads)));
  }
}

// For rows with a single array after the mode, which is therefore argument 2 in the messages.
std::vector<ArrayPtr> none_but(ArrayPtr a) { return arg_list(std::move(a)); }

// Each row holds a function rather than the arrays, so they are made when its test runs, not when
// the rows are registered. The number after the misreads is the expected answer and is compared
// only in rows without an error.
INSTANTIATE_TEST_SUITE_P(
    Loader, ClassReads,
    ::testing::Values(
        ClassReadCase{"pr_of_double",
                      "pr",
                      [] {
                        return none_but(matrix({{1, 2}}));
                      },
                      {},
                      1},
        ClassReadCase{"pr_of_int32",
                      "pr",
                      [] {
                        // mxGetPr does not return null for an int32 array, so the plug-in counts
                        // one pointer even though the read is a misread.
                        return none_but(numeric(mxINT32_CLASS, {1, 2}));
                      },
                      {"read argument 2, an int32 array, as double with mxGetPr without asking its class."},
                      1},
        ClassReadCase{"pr_names_the_position",
                      "pr",
                      [] {
                        // The double at argument 2 is read correctly and goes unmentioned; only
                        // argument 3 is named. Both pointers are non-null, hence 2.
                        return arg_list(matrix({{1}}), numeric(mxUINT8_CLASS, {3, 1}));
                      },
                      {"read argument 3, a uint8 array, as double with mxGetPr without asking its class."},
                      2},
        ClassReadCase{"pr_of_each_argument",
                      "pr",
                      [] {
                        // Two misreads in one call give two lines, in argument order.
                        return arg_list(numeric(mxSINGLE_CLASS, {1, 1}), text("ab"));
                      },
                      {"read argument 2, a single array, as double with mxGetPr without asking its class.",
                       "read argument 3, a char array, as double with mxGetPr without asking its class."},
                      2},
        ClassReadCase{"pr_of_a_cell",
                      "pr",
                      [] {
                        // Unlike the numeric arrays above, a cell gives null here. The message
                        // says so and the count is 0.
                        return none_but(cell({1, 1}, arg_list(matrix({{5}}))));
                      },
                      {"read argument 2, a cell array, as double with mxGetPr, which gives null for it, without "
                       "asking its class."},
                      0},
        ClassReadCase{"pr_of_a_sparse_logical",
                      "pr",
                      [] { return none_but(sparse_logical()); },
                      {"read argument 2, a sparse logical array, as double with mxGetPr without asking its "
                       "class."},
                      1},
        ClassReadCase{"pr_of_an_empty_int32",
                      "pr",
                      [] {
                        // 0-by-3 has no elements, so there is nothing to misread and no report,
                        // although the class is wrong and was not asked.
                        return none_but(numeric(mxINT32_CLASS, {0, 3}));
                      },
                      {},
                      0},
        ClassReadCase{"pi_of_a_complex_single",
                      "pi",
                      [] {
                        return none_but(numeric(mxSINGLE_CLASS, {2, 2}, true));
                      },
                      {"read argument 2, a complex single array, as double with mxGetPi without asking its class."},
                      1},
        ClassReadCase{"data_names_no_class",
                      "data",
                      [] {
                        // mxGetData claims no class, so a full int32 array read through it is not
                        // reported. A sparse one still is, as the sparse logical row further down
                        // shows.
                        return none_but(numeric(mxINT32_CLASS, {1, 2}));
                      },
                      {},
                      1},
        ClassReadCase{"doubles_of_int32",
                      "doubles",
                      [] {
                        return none_but(numeric(mxINT32_CLASS, {1, 2}));
                      },
                      {"read argument 2, an int32 array, as double with mxGetDoubles, which gives null for it, "
                       "without asking its class."},
                      0},
        ClassReadCase{"doubles_of_a_complex_double",
                      "doubles",
                      [] {
                        // The class is right but the array is complex, which is enough for
                        // mxGetDoubles to give null; the message therefore says real double.
                        return none_but(doubles({1, 1}, {1}, {2}));
                      },
                      {"read argument 2, a complex double array, as real double with mxGetDoubles, which gives "
                       "null for it, without asking its class."},
                      0},
        ClassReadCase{"int32s_of_int32",
                      "int32s",
                      [] {
                        return none_but(numeric(mxINT32_CLASS, {1, 2}));
                      },
                      {},
                      1},
        ClassReadCase{"logicals_of_char",
                      "logicals",
                      [] { return none_but(text("yes")); },
                      {"read argument 2, a char array, as logical with mxGetLogicals, which gives null for it, "
                       "without asking its class."},
                      0},
        ClassReadCase{"typed_accessors_tried_in_turn",
                      "first_answer",
                      [] {
                        // Going through the typed accessors until one answers is expected to pass
                        // without a report, although mxGetDoubles alone on the same kind of array
                        // is reported above.
                        return none_but(numeric(mxINT32_CLASS, {1, 2}));
                      },
                      {},
                      1},
        ClassReadCase{"is_numeric_asked",
                      "is_numeric",
                      [] {
                        // Asking whether the array is numeric counts as asking its class, though
                        // the answer would be the same for a double.
                        return none_but(numeric(mxINT16_CLASS, {2, 2}));
                      },
                      {},
                      1},
        ClassReadCase{"element_size_asked",
                      "element_size",
                      [] {
                        // Asking the element size counts too, even for int64, whose 8 bytes are
                        // also the size of a double: what matters is that the plug-in asked, not
                        // what it could learn.
                        return none_but(numeric(mxINT64_CLASS, {1, 1}));
                      },
                      {},
                      1},
        ClassReadCase{"class_asked_after_the_read",
                      "class_id_after",
                      [] {
                        // The question comes after the read and still prevents the report, so a
                        // misread can be judged only once the call is over, not at the moment of
                        // the read.
                        return none_but(numeric(mxUINT16_CLASS, {1, 1}));
                      },
                      {},
                      -1},
        ClassReadCase{"is_double_refuses",
                      "is_double",
                      [] {
                        // With no misreads, the error is the plug-in's own text and nothing more.
                        return none_but(numeric(mxINT32_CLASS, {1, 2}));
                      },
                      {},
                      0,
                      "Double input, please!"},
        ClassReadCase{"pr_of_a_sparse_double",
                      "pr",
                      [] { return none_but(sparse_double(2)); },
                      {read_as_full(2, "a sparse double array", "mxGetPr", 2)},
                      1},
        ClassReadCase{"pr_of_a_sparse_double_after_asking_its_class",
                      "is_double",
                      [] {
                        // A sparse double is of class double, so asking the class does not settle
                        // whether it is sparse, and argument 3 is still reported. The message
                        // gives nzmax, 4 here, not the 2 values stored. The full array at argument
                        // 2 passes.
                        return arg_list(matrix({{1, 2}}), sparse_double(4));
                      },
                      {read_as_full(3, "a sparse double array", "mxGetPr", 4)},
                      2},
        ClassReadCase{"pi_of_a_complex_sparse_double",
                      "pi",
                      [] { return none_but(sparse_double(2, true)); },
                      {read_as_full(2, "a sparse complex double array", "mxGetPi", 2)},
                      1},
        ClassReadCase{"pi_of_a_real_sparse_reads_nothing", "pi", [] { return none_but(sparse_double(2)); }, {}, 0},
        ClassReadCase{"data_of_a_sparse_logical",
                      "data",
                      [] { return none_but(sparse_logical()); },
                      {"read argument 2, a sparse logical array, as full with mxGetData without asking whether it "
                       "is sparse (its values block holds the nzmax = 1 stored values, not the m*n = 4 elements)."},
                      1},
        ClassReadCase{"doubles_of_a_sparse_double",
                      "doubles",
                      [] { return none_but(sparse_double(3)); },
                      {read_as_full(2, "a sparse double array", "mxGetDoubles", 3)},
                      1},
        ClassReadCase{"sparse_asked_before_the_read",
                      "sparse_then_pr",
                      [] { return arg_list(sparse_double(3), matrix({{1}})); },
                      {},
                      3},
        ClassReadCase{"sparse_asked_after_the_read", "jc_after", [] { return none_but(sparse_double(2)); }, {}, 1},
        // Its blocks hold its nzmax values all the same; there is nothing to misread.
        ClassReadCase{"pr_of_an_empty_sparse",
                      "pr",
                      [] { return none_but(ArrayPtr(mxCreateSparse_730(0, 3, 1, mxREAL))); },
                      {},
                      1},
        ClassReadCase{"sparse_read_then_fail",
                      "pr_then_fail",
                      [] { return none_but(sparse_double(2)); },
                      {read_as_full(2, "a sparse double array", "mxGetPr", 2)},
                      0,
                      "Failed on purpose!"},
        ClassReadCase{"misread_then_fail",
                      "pr_then_fail",
                      [] {
                        // In strict mode the error reads "Failed on purpose!", then on the next
                        // line "Strict check: the plug-in read argument 2, a uint32 array, ...".
                        return none_but(numeric(mxUINT32_CLASS, {1, 2}));
                      },
                      {"read argument 2, a uint32 array, as double with mxGetPr without asking its class."},
                      0,
                      "Failed on purpose!"}));

// Both positions hold the same pointer, so a report that looked up the array and stopped at its
// first position would miss argument 3.
TEST(ClassReads, OfOneArrayPassedTwiceNameEachPosition) {
  ArrayPtr mode = text("pr");
  ArrayPtr a = numeric(mxINT8_CLASS, {1, 1});
  CallOutcome outcome = call_plugin("reads_classes", 1, {mode.get(), a.get(), a.get()});
  ASSERT_TRUE(succeeded(outcome));
  EXPECT_EQ(outcome.console,
            warnings({"read argument 2, an int8 array, as double with mxGetPr without asking its class.",
                      "read argument 3, an int8 array, as double with mxGetPr without asking its class."}));
}

// The misread has to be known before the plug-in returns, since a call ended by a signal never
// does. It is added to the crash message, where the null from mxGetDoubles helps explain the
// fault.
TEST(ClassReads, ThatEndInACrashAreNamedInItsMessage) {
  if (under_valgrind()) GTEST_SKIP() << "memcheck reports the deliberate fault as its own finding";
  ArrayPtr mode = text("doubles_unchecked");
  ArrayPtr a = numeric(mxUINT8_CLASS, {2, 2});
  EXPECT_TRUE(failed_with(call_plugin("reads_classes", 1, {mode.get(), a.get()}),
                          "The call of plug-in \"reads_classes\" was ended by a segmentation fault (SIGSEGV). What the "
                          "call made is abandoned, not freed, and the host's state may be damaged: save your work and "
                          "restart.\nStrict check: the plug-in read argument 2, a uint8 array, as double with "
                          "mxGetDoubles, which gives null for it, without asking its class."));
  // A further call in the same process must still work after the crash, with the same array. It
  // runs with strict mode off, as mxGetPr on a uint8 array would otherwise be reported.
  ArrayPtr fine = text("pr");
  EXPECT_TRUE(succeeded(call_plugin("reads_classes", 1, {fine.get(), a.get()}, false)));
}

}  // namespace
}  // namespace mexhost::testing
