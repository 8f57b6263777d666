// Every module given what it does not expect: no argument, one too many, each
// other class, complex, more than two dimensions, empty, text beyond ASCII.
// Each is refused with its exact message and nothing printed or plotted, or
// answered exactly; in strict mode either way. (This host has no sparse
// arrays, so there is no sparse case.)
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "graphics_objects.h"
#include "plugin_call.h"

namespace mexhost::testing {
namespace {

using Args = std::vector<ArrayPtr>;

// One call and what must come of it. A message means a refusal, and result and console are then
// not looked at. Without a message the call must succeed and print exactly console; result, when
// set, makes the array to compare with, and when left empty the returned values are not compared.
struct BadInput {
  std::string name;
  const char* module;
  int nlhs;
  std::function<Args()> args;
  const char* message = nullptr;          // the refusal, or null for an answer
  std::function<ArrayPtr()> result = {};  // the one result expected, if any
  const char* console = "";               // what an answer prints
};

std::ostream& operator<<(std::ostream& out, const BadInput& c) { return out << c.name; }

template <typename... Make>
std::function<Args()> args_of(Make... make) {
  // Copies the makers into the closure, so the arrays are built when the case runs and not when
  // the table is filled. The fold over the comma runs from left to right, which keeps the
  // arguments in the order written. With no makers it gives an empty argument list.
  return [=] {
    Args args;
    (args.push_back(make()), ...);
    return args;
  };
}

ArrayPtr word() { return text("ab"); }
ArrayPtr square() { return matrix({{1, 2}, {3, 4}}); }
// The real part is 1 and the imaginary part 2, so the array is a double and differs from an
// accepted one by being complex.
ArrayPtr complex_number() { return doubles({1, 1}, {1}, {2}); }
ArrayPtr non_ascii() { return text("h\xc3\xa9 \xe2\x82\xac\xf0\x9f\x99\x82"); }  // é, €, and one beyond 16 bits
ArrayPtr chars_3d() { return chars({2, 2, 2}, u"abcdefgh"); }
// The second element is null, a cell never filled, so the comparison must also tell an unfilled
// cell from a filled one.
ArrayPtr cell_of_text() {
  Args elements;
  elements.push_back(non_ascii());
  elements.push_back(nullptr);
  return cell({1, 2}, std::move(elements));
}
// The elements keep their order because a row and a column of two are stored alike; the dimensions
// alone are swapped.
ArrayPtr transposed_cell_of_text() {
  Args elements;
  elements.push_back(non_ascii());
  elements.push_back(nullptr);
  return cell({2, 1}, std::move(elements));
}
// Both elements are unfilled. What counts is the third dimension, which gridflip refuses.
ArrayPtr cell_3d() { return cell({1, 1, 2}, Args(2)); }
// A dimension no loop could run through in a lifetime, beside an empty one.
constexpr std::size_t kHuge = std::size_t{1} << 50;

// The classes that stand in for the wrong one, thirteen in all. A class added here gives one more
// case to every module argument covered by add_other_classes.
const mxClassID kClasses[] = {mxDOUBLE_CLASS,  mxSINGLE_CLASS, mxINT8_CLASS,   mxUINT8_CLASS, mxINT16_CLASS,
                              mxUINT16_CLASS,  mxINT32_CLASS,  mxUINT32_CLASS, mxINT64_CLASS, mxUINT64_CLASS,
                              mxLOGICAL_CLASS, mxCHAR_CLASS,   mxCELL_CLASS};

// Builds a sample just to read its class name, so the test names use the same spelling as the
// host.
std::string class_label(mxClassID id) {
  ArrayPtr a = sample_of_class(id);
  return class_name_of(a.get());
}

// The argument list of a module that takes one array. It is also passed as the placing function to
// add_other_classes.
Args alone(ArrayPtr a) {
  Args args;
  args.push_back(std::move(a));
  return args;
}

// For each class but the one the module takes, that class in place of it.
void add_other_classes(std::vector<BadInput>& cases, const std::string& label, const char* module, mxClassID accepted,
                       const char* message, std::function<Args(ArrayPtr)> placed) {
  // Skipping the accepted class leaves twelve cases per call.
  for (mxClassID id : kClasses) {
    if (id == accepted) continue;
    // The closure holds copies of the class and the placing function, because it runs long after
    // this function has returned. The sample is made afresh on every run.
    cases.push_back({label + "_" + class_label(id), module, 1, [=] { return placed(sample_of_class(id)); }, message});
  }
}

// Some answers in the table need working out. The 2-by-2-by-2 text "abcdefgh" is printed by
// charrows with its pages side by side: the first row takes a, c, e, g and the second b, d, f, h.
// A 3-by-0 text prints three line ends there but one in echotext, which treats its input as a
// single string. A 2-by-0 matrix times a 0-by-3 one is 2-by-3, with every element a sum over
// nothing. Turning the two 1-by-2 pages of 1, 2, 3, 4 into columns leaves the stored order as it
// was.
std::vector<BadInput> cases() {
  // Extra inputs are not refused everywhere: echotext and matmul count them strictly, while
  // charrows, gridflip and pageflip ignore a second or further one, so those cases expect an
  // answer. The cases may keep these pointers because string literals last as long as the program.
  const char* wrong_count = "Wrong number of input arguments!";
  // The limit differs by module: widecurves refuses even one result, while trigcurves and echotext
  // refuse two.
  const char* too_many = "Too many output arguments!";
  // clang-format off
  std::vector<BadInput> c = {
      {"trigcurves_argument", "trigcurves", 0, args_of(square), wrong_count},
      {"trigcurves_text_argument", "trigcurves", 1, args_of(non_ascii), wrong_count},
      {"trigcurves_two_results", "trigcurves", 2, args_of(), too_many},
      {"widecurves_argument", "widecurves", 0, args_of(word), wrong_count},
      {"widecurves_one_result", "widecurves", 1, args_of(), too_many},

      {"echotext_no_argument", "echotext", 1, args_of(), wrong_count},
      {"echotext_one_too_many", "echotext", 1, args_of(word, word), wrong_count},
      {"echotext_two_results", "echotext", 2, args_of(word), too_many},
      {"echotext_complex", "echotext", 1, args_of(complex_number), "String input is required!"},
      {"echotext_3d", "echotext", 1, args_of(chars_3d), nullptr, [] { return text("abcdefgh"); }},
      {"echotext_empty", "echotext", 1, args_of([] { return chars({0, 0}, u""); }), nullptr, [] { return text(""); }},
      {"echotext_empty_printed", "echotext", 0, args_of([] { return chars({3, 0}, u""); }), nullptr, {}, "\n"},
      {"echotext_non_ascii", "echotext", 1, args_of(non_ascii), nullptr, non_ascii},
      {"echotext_non_ascii_printed", "echotext", 0, args_of(non_ascii), nullptr, {},
       "h\xc3\xa9 \xe2\x82\xac\xf0\x9f\x99\x82\n"},
      {"echotext_zero_character", "echotext", 1, args_of([] { return chars({1, 3}, std::u16string(u"a\0b", 3)); }),
       nullptr, [] { return chars({1, 3}, std::u16string(u"a\0b", 3)); }},

      {"charrows_no_argument", "charrows", 1, args_of(), wrong_count},
      {"charrows_one_too_many", "charrows", 1, args_of(word, square), nullptr, word},
      {"charrows_complex", "charrows", 1, args_of(complex_number), "String input is required!"},
      {"charrows_3d", "charrows", 1, args_of(chars_3d), nullptr, chars_3d},
      {"charrows_3d_printed", "charrows", 0, args_of(chars_3d), nullptr, {}, "aceg\nbdfh\n"},
      {"charrows_empty", "charrows", 1, args_of([] { return chars({3, 0}, u""); }), nullptr,
       [] { return chars({3, 0}, u""); }},
      {"charrows_empty_printed", "charrows", 0, args_of([] { return chars({3, 0}, u""); }), nullptr, {}, "\n\n\n"},
      {"charrows_non_ascii", "charrows", 1, args_of(non_ascii), nullptr, non_ascii},
      {"charrows_non_ascii_printed", "charrows", 0, args_of(non_ascii), nullptr, {},
       "h\xc3\xa9 \xe2\x82\xac\xf0\x9f\x99\x82\n"},

      {"matmul_no_argument", "matmul", 1, args_of(), wrong_count},
      {"matmul_one_argument", "matmul", 1, args_of(square), wrong_count},
      {"matmul_one_too_many", "matmul", 1, args_of(square, square, square), wrong_count},
      {"matmul_complex", "matmul", 1, args_of(square, complex_number), "Real double matrices are required!"},
      {"matmul_3d", "matmul", 1, args_of([] { return numeric(mxDOUBLE_CLASS, {2, 2, 2}); }, square),
       "Real double matrices are required!"},
      {"matmul_inner_dimensions", "matmul", 1, args_of(square, [] { return matrix({{1, 2}}); }),
       "Inner matrix dimensions must agree!"},
      {"matmul_empty_inner", "matmul", 1,
       args_of([] { return numeric(mxDOUBLE_CLASS, {2, 0}); }, [] { return numeric(mxDOUBLE_CLASS, {0, 3}); }),
       nullptr, [] { return numeric(mxDOUBLE_CLASS, {2, 3}); }},
      {"matmul_empty_outer", "matmul", 1,
       args_of([] { return numeric(mxDOUBLE_CLASS, {0, 2}); }, square), nullptr,
       [] { return numeric(mxDOUBLE_CLASS, {0, 2}); }},
      {"matmul_non_ascii", "matmul", 1, args_of(non_ascii, non_ascii), "Real double matrices are required!"},

      {"gridflip_no_argument", "gridflip", 1, args_of(), wrong_count},
      {"gridflip_one_too_many", "gridflip", 1, args_of(cell_of_text, square), nullptr, transposed_cell_of_text},
      {"gridflip_complex", "gridflip", 1, args_of(complex_number), "Cell input is required!"},
      {"gridflip_3d", "gridflip", 1, args_of(cell_3d), "Cell input must be two-dimensional!"},
      {"gridflip_empty", "gridflip", 1, args_of([] { return cell({0, 3}, {}); }), nullptr,
       [] { return cell({3, 0}, {}); }},
      {"gridflip_non_ascii", "gridflip", 1, args_of(non_ascii), "Cell input is required!"},
      {"gridflip_non_ascii_element", "gridflip", 1, args_of(cell_of_text), nullptr, transposed_cell_of_text},

      {"pageflip_no_argument", "pageflip", 1, args_of(), wrong_count},
      {"pageflip_one_too_many", "pageflip", 1, args_of(square, word), nullptr, [] { return matrix({{1, 3}, {2, 4}}); }},
      {"pageflip_complex", "pageflip", 1, args_of(complex_number), "Real double input is required!"},
      {"pageflip_3d", "pageflip", 1, args_of([] { return doubles({1, 2, 2}, {1, 2, 3, 4}); }), nullptr,
       [] { return doubles({2, 1, 2}, {1, 2, 3, 4}); }},
      {"pageflip_empty", "pageflip", 1, args_of([] { return numeric(mxDOUBLE_CLASS, {0, 3, 2}); }), nullptr,
       [] { return numeric(mxDOUBLE_CLASS, {3, 0, 2}); }},
      {"pageflip_non_ascii", "pageflip", 1, args_of(non_ascii), "Real double input is required!"},

      // Empty, with a huge other side: answered at once, with no loop over it.
      {"gridflip_huge_rows_no_columns", "gridflip", 1, args_of([] { return cell({kHuge, 0}, {}); }), nullptr,
       [] { return cell({0, kHuge}, {}); }},
      {"gridflip_no_rows_huge_columns", "gridflip", 1, args_of([] { return cell({0, kHuge}, {}); }), nullptr,
       [] { return cell({kHuge, 0}, {}); }},
      {"pageflip_huge_rows_no_columns", "pageflip", 1, args_of([] { return numeric(mxDOUBLE_CLASS, {kHuge, 0, 2}); }),
       nullptr, [] { return numeric(mxDOUBLE_CLASS, {0, kHuge, 2}); }},
      {"matmul_huge_rows_no_columns", "matmul", 1,
       args_of([] { return numeric(mxDOUBLE_CLASS, {kHuge, 0}); }, [] { return numeric(mxDOUBLE_CLASS, {0, 0}); }),
       nullptr, [] { return numeric(mxDOUBLE_CLASS, {kHuge, 0}); }},
      {"charrows_huge_rows_no_columns", "charrows", 1, args_of([] { return chars({kHuge, 0}, u""); }), nullptr,
       [] { return chars({kHuge, 0}, u""); }},
      {"echotext_huge_rows_no_columns", "echotext", 1, args_of([] { return chars({kHuge, 0}, u""); }), nullptr,
       [] { return text(""); }},
  };
  // clang-format on
  add_other_classes(c, "echotext", "echotext", mxCHAR_CLASS, "String input is required!", alone);
  // The class is checked in the sole argument here, so the module's name is enough as a label.
  add_other_classes(c, "charrows", "charrows", mxCHAR_CLASS, "String input is required!", alone);
  // The other argument is a valid 2-by-2 matrix, so the refusal must come from the class of the
  // first. The label names the position, because the same classes follow for the second argument
  // and test names must not repeat.
  add_other_classes(c, "matmul_first", "matmul", mxDOUBLE_CLASS, "Real double matrices are required!", [](ArrayPtr a) {
    Args args = alone(std::move(a));
    args.push_back(square());
    return args;
  });
  // The mirror case: a good first matrix shows that the second argument is checked as well.
  add_other_classes(c, "matmul_second", "matmul", mxDOUBLE_CLASS, "Real double matrices are required!", [](ArrayPtr a) {
    Args args = alone(square());
    args.push_back(std::move(a));
    return args;
  });
  add_other_classes(c, "gridflip", "gridflip", mxCELL_CLASS, "Cell input is required!", alone);
  // With this the six calls have added 72 cases, twelve for every argument position they cover.
  add_other_classes(c, "pageflip", "pageflip", mxDOUBLE_CLASS, "Real double input is required!", alone);
  return c;
}

// Class, shape, complexity and every value alike, cells element by element.
::testing::AssertionResult same_contents(const mxArray* got, const mxArray* want) {
  // Null stands for an unfilled cell. Two of them are equal, and one against a filled cell is a
  // difference. This has to come first, because the calls below look into both arrays.
  if (got == nullptr || want == nullptr) {
    if (got == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (got == nullptr ? "an empty cell" : "a filled cell") << " in place of "
                                         << (want == nullptr ? "an empty one" : "a filled one");
  }
  if (std::string(class_name_of(got)) != class_name_of(want) || dims_of(got) != dims_of(want) ||
      mxIsComplex(got) != mxIsComplex(want))
    return ::testing::AssertionFailure() << "a " << class_name_of(got) << " of another class, shape or complexity";
  // Class and dimensions are known to agree by now, so the count taken from want holds for got as
  // well and neither loop nor comparison can run past its end.
  std::size_t n = mxGetNumberOfElements(want);
  if (mxIsCell(want)) {
    for (std::size_t i = 0; i < n; ++i) {
      ::testing::AssertionResult element = same_contents(mxGetCell_730(got, i), mxGetCell_730(want, i));
      // Every level of nesting adds its index as the failure travels outwards, so the message
      // leads to the element that differs.
      if (!element) return element << " (cell " << i << ")";
    }
    return ::testing::AssertionSuccess();
  }
  std::size_t bytes = n * mxGetElementSize(want);
  // Compares bits and not numbers: 0 and -0 differ, and a NaN equals one with the same bits. An
  // empty array may have no data pointer, so memcmp is not called for zero bytes; an array with a
  // huge side and an empty one also ends up here with nothing to read.
  if (bytes != 0 && std::memcmp(mxGetData(got), mxGetData(want), bytes) != 0)
    return ::testing::AssertionFailure() << "other values";
  // Both arrays have the same complexity at this point, so imaginary data in want means that got
  // has some too.
  if (mxGetPi(want) != nullptr && bytes != 0 && std::memcmp(mxGetPi(got), mxGetPi(want), bytes) != 0)
    return ::testing::AssertionFailure() << "other imaginary values";
  return ::testing::AssertionSuccess();
}

class BadInputTable : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTable, IsRefusedCleanlyOrAnsweredExactly) {
  const BadInput& c = GetParam();
  // The figures are shared by the whole process, so those left by an earlier case have to go
  // before the call; otherwise a refusal would be blamed for them.
  graphics::close_all_figures();
  Args args = c.args();
  std::vector<const mxArray*> handles;
  // The call gets borrowed pointers, so args must stay alive until the call and the comparisons
  // are done.
  for (const ArrayPtr& a : args) handles.push_back(a.get());

  CallOutcome out = call_plugin(c.module, c.nlhs, handles);
  if (c.message != nullptr) {
    EXPECT_TRUE(failed_with(out, c.message));
    EXPECT_TRUE(graphics::open_figures().empty()) << "a refused call plotted";
    // A refused call has no results to compare, so the rest applies to answers alone.
    return;
  }
  // Stops here on a failed call, since its console and results would mean nothing.
  ASSERT_TRUE(succeeded(out));
  EXPECT_EQ(out.console, c.console);
  // Cases that check printing, with nlhs at 0, give no expected array and end here.
  if (!c.result) return;
  // Guards the access to the first result below, and also catches a module that returns more than
  // was asked for.
  ASSERT_EQ(out.results.size(), 1u);
  ArrayPtr want = c.result();
  const mxArray* got = out.results[0].get();
  EXPECT_TRUE(same_contents(got, want.get()));
}

// The table is built when the tests are registered, before the first one runs. Its names become
// test names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryModule, BadInputTable, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace mexhost::testing
