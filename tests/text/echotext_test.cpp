// echotext: its checks in their fixed order, the copy and the printed line.
#include <gtest/gtest.h>

#include <ostream>

#include "plugin_call.h"

namespace mexhost::testing {
namespace {

// Calls the echotext plug-in and checks both its refusals and its echoed text. CheckCase rows
// combine wrong counts with a wrong class to pin which message comes first; EchoCase rows pair an
// input with the expected row and console bytes. Each table feeds its own parameterized test, and
// plain tests add more classes, empty text and an unchanged argument.
struct CheckCase {
  const char* name;
  int nlhs;
  int argc;
  bool numeric_argument;
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const CheckCase& c) { return out << c.name; }

class EchotextChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(EchotextChecks, FirstFailingCheckWins) {
  const CheckCase& c = GetParam();
  ArrayPtr word = text("hello");
  ArrayPtr number = matrix({{1}});
  // Parentheses pick the count-and-value constructor: argc copies of one pointer, so TwoArguments
  // passes the same array twice and argc 0 gives an empty list. The vector owns nothing; word and
  // number must outlive the call.
  std::vector<const mxArray*> args(static_cast<std::size_t>(c.argc), c.numeric_argument ? number.get() : word.get());
  EXPECT_TRUE(failed_with(call_plugin("echotext", c.nlhs, args), c.message));
}

// Rows that break two rules fix the order: argument count, then result count, then class.
// WrongCountAndTooManyResults has 0 arguments and 2 results and expects the argument message;
// TooManyResultsAndNumber has a valid argument count and expects the result message, not the class
// one.
INSTANTIATE_TEST_SUITE_P(
    Echotext, EchotextChecks,
    ::testing::Values(CheckCase{"NoArgument", 0, 0, false, "Wrong number of input arguments!"},
                      CheckCase{"TwoArguments", 1, 2, true, "Wrong number of input arguments!"},
                      CheckCase{"WrongCountAndTooManyResults", 2, 0, false, "Wrong number of input arguments!"},
                      CheckCase{"TwoResults", 2, 1, false, "Too many output arguments!"},
                      CheckCase{"TooManyResultsAndNumber", 2, 1, true, "Too many output arguments!"},
                      CheckCase{"NumberWithResult", 1, 1, true, "String input is required!"},
                      CheckCase{"NumberWithoutResult", 0, 1, true, "String input is required!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Echotext, NonCharacterClassesAreRefused) {
  for (mxClassID id :
       {mxDOUBLE_CLASS, mxSINGLE_CLASS, mxINT8_CLASS, mxUINT16_CLASS, mxINT64_CLASS, mxLOGICAL_CLASS, mxCELL_CLASS}) {
    ArrayPtr a = sample_of_class(id);
    EXPECT_TRUE(failed_with(call_plugin("echotext", 1, {a.get()}), "String input is required!")) << id;
  }
}

// The row is counted in 16-bit codes and the printout in bytes, so their lengths part beyond
// ASCII: SurrogatePair has 3 codes but prints 6 bytes, 1 for x, 4 for the pair and 1 for the line
// end.
struct EchoCase {
  const char* name;
  Dims dims;
  std::u16string codes;  // column-major
  std::u16string row;    // the returned row
  std::string printed;   // the console bytes without a result
};

std::ostream& operator<<(std::ostream& out, const EchoCase& c) { return out << c.name; }

class EchotextEchoes : public ::testing::TestWithParam<EchoCase> {};

TEST_P(EchotextEchoes, ReturnsTheRowOrPrintsItOnOneLine) {
  const EchoCase& c = GetParam();
  ArrayPtr input = chars(c.dims, c.codes);

  CallOutcome copied = call_plugin("echotext", 1, {input.get()});
  ASSERT_TRUE(succeeded(copied));
  ASSERT_EQ(copied.results.size(), 1u);
  EXPECT_EQ(codes_of(copied.results[0].get()), c.row);
  // Whatever the input's shape, the result is a single row: the 2 by 2 case comes back as 1 by 4.
  EXPECT_EQ(dims_of(copied.results[0].get()), (Dims{1, c.row.size()}));
  EXPECT_EQ(copied.console, "");

  CallOutcome printed = call_plugin("echotext", 0, {input.get()});
  ASSERT_TRUE(succeeded(printed));
  EXPECT_EQ(printed.console, c.printed);
  EXPECT_TRUE(printed.results.empty());
}

// MatrixInColumnOrder keeps storage order, acbd, where charrows would print ab and cd on two
// lines. Empty still prints a line end, which follows the character loop unconditionally.
INSTANTIATE_TEST_SUITE_P(
    Echotext, EchotextEchoes,
    ::testing::Values(
        EchoCase{"Word", {1, 5}, u"hello", u"hello", "hello\n"},
        EchoCase{"MatrixInColumnOrder", {2, 2}, u"acbd", u"acbd", "acbd\n"}, EchoCase{"Empty", {0, 0}, u"", u"", "\n"},
        EchoCase{"NDArray", {1, 2, 2}, u"abcd", u"abcd", "abcd\n"},
        EchoCase{"NonAscii", {1, 13}, u"héllo wörld ✓", u"héllo wörld ✓", "h\xc3\xa9llo w\xc3\xb6rld \xe2\x9c\x93\n"},
        EchoCase{"ZeroCharacterInside",
                 {1, 3},
                 std::u16string(u"a\0b", 3),
                 std::u16string(u"a\0b", 3),
                 std::string("a\0b\n", 4)},
        EchoCase{"SurrogatePair", {1, 3}, u"x\U0001F642", u"x\U0001F642", "x\xf0\x9f\x99\x82\n"},
        EchoCase{"Latin1Range", {1, 2}, u"\u00ff\u0080", u"\u00ff\u0080", "\xc3\xbf\xc2\x80\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Echotext, EmptyTextWithAResultIsAnEmptyRow) {
  ArrayPtr empty = text("");
  CallOutcome out = call_plugin("echotext", 1, {empty.get()});
  ASSERT_TRUE(succeeded(out));
  EXPECT_EQ(dims_of(out.results.at(0).get()), (Dims{1, 0}));
}

TEST(Echotext, ArgumentIsLeftUnchangedAndNothingLeaks) {
  // The fixture's host is strict: a leaked block or a changed argument would fail the call.
  ArrayPtr input = text("h\xc3\xa9");
  // The snapshot is taken before the first call, so a change made by either call would show in the
  // final comparison.
  ArrayPtr before(mxDuplicateArray(input.get()));
  ASSERT_TRUE(succeeded(call_plugin("echotext", 0, {input.get()})));
  ASSERT_TRUE(succeeded(call_plugin("echotext", 1, {input.get()})));
  EXPECT_EQ(codes_of(input.get()), codes_of(before.get()));
}

}  // namespace
}  // namespace mexhost::testing
