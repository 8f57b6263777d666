// charrows: the copy with the argument's own dimensions, and the printout
// one line per row.
#include <gtest/gtest.h>

#include <ostream>

#include "plugin_call.h"

namespace mexhost::testing {
namespace {

// Runs the charrows plug-in on small character arrays and compares its console bytes, returned
// dimensions and codes with hand-written expectations. A RowsCase carries one input and its
// expected printout; the parameterized test builds the array once and passes it to the plug-in
// with 0, 2 and then 1 results requested. Two plain tests cover refused arguments and ignored
// extra ones.
struct RowsCase {
  const char* name;
  Dims dims;
  std::u16string codes;  // column-major
  std::string printed;
};

// GoogleTest picks this up by argument-dependent lookup and prints the case name on failure;
// without it the parameter would appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const RowsCase& c) { return out << c.name; }

class CharrowsRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(CharrowsRows, PrintsEachRowAndCopiesExactly) {
  const RowsCase& c = GetParam();
  ArrayPtr input = chars(c.dims, c.codes);

  // The plug-in copies only when exactly one result is requested, so 0 and 2 must print the same
  // bytes.
  for (int nlhs : {0, 2}) {
    CallOutcome printed = call_plugin("charrows", nlhs, {input.get()});
    EXPECT_EQ(printed.console, c.printed) << nlhs << " results requested";
    if (nlhs == 0) {
      EXPECT_TRUE(succeeded(printed));
      EXPECT_TRUE(printed.results.empty());
    } else {  // printing leaves both results unassigned, which the host refuses after the output
      EXPECT_EQ(printed.error, "Result 1 of the 2 requested was not assigned.");
    }
  }

  CallOutcome copied = call_plugin("charrows", 1, {input.get()});
  ASSERT_TRUE(succeeded(copied));
  EXPECT_EQ(copied.console, "");
  ASSERT_EQ(copied.results.size(), 1u);
  const mxArray* copy = copied.results[0].get();
  // The result must be a new array, not the argument handed back.
  EXPECT_NE(copy, input.get());
  EXPECT_TRUE(mxIsChar(copy));
  EXPECT_EQ(dims_of(copy), dims_of(input.get()));
  EXPECT_EQ(codes_of(copy), c.codes);
}

// Codes are stored by column, so a row is read in steps of the row count. ThreeDimensions has 8
// codes and 2 rows: row 0 takes indices 0, 2, 4, 6 (abef), row 1 takes 1, 3, 5, 7 (cdgh).
// ThreeByZero still prints three line ends, ZeroRows none. ZeroCharacter passes explicit lengths
// because a plain literal would stop at the zero.
INSTANTIATE_TEST_SUITE_P(
    Charrows, CharrowsRows,
    ::testing::Values(RowsCase{"TwoByThree", {2, 3}, u"adbecf", "abc\ndef\n"},
                      RowsCase{"ThreeDimensions", {2, 2, 2}, u"acbdegfh", "abef\ncdgh\n"},
                      RowsCase{"FourDimensionsKeptInTheCopy", {1, 2, 1, 3}, u"abcdef", "abcdef\n"},
                      RowsCase{"OneRow", {1, 5}, u"hello", "hello\n"},
                      RowsCase{"OneColumn", {3, 1}, u"xyz", "x\ny\nz\n"}, RowsCase{"ZeroRows", {0, 4}, u"", ""},
                      RowsCase{"ThreeByZero", {3, 0}, u"", "\n\n\n"}, RowsCase{"ZeroByZero", {0, 0}, u"", ""},
                      RowsCase{"NonAsciiRows", {2, 2}, u"éüñ✓", "\xc3\xa9\xc3\xb1\n\xc3\xbc\xe2\x9c\x93\n"},
                      RowsCase{"Latin1HighCodes", {1, 2}, u"\u00ff\u0080", "\xc3\xbf\xc2\x80\n"},
                      RowsCase{"ZeroCharacter", {2, 2}, std::u16string(u"a\0bc", 4), std::string("ab\n\0c\n", 6)},
                      RowsCase{"SurrogatePairAlongARow", {1, 2}, u"\U0001F642", "\xf0\x9f\x99\x82\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Charrows, RefusesAMissingOrNonCharacterArgument) {
  EXPECT_TRUE(failed_with(call_plugin("charrows", 1), "Wrong number of input arguments!"));
  EXPECT_TRUE(failed_with(call_plugin("charrows", 0), "Wrong number of input arguments!"));
  // Both result counts are tried because the class check comes before the choice between copying
  // and printing.
  for (mxClassID id : {mxDOUBLE_CLASS, mxSINGLE_CLASS, mxUINT8_CLASS, mxINT32_CLASS, mxLOGICAL_CLASS, mxCELL_CLASS}) {
    ArrayPtr a = sample_of_class(id);
    EXPECT_TRUE(failed_with(call_plugin("charrows", 0, {a.get()}), "String input is required!")) << id;
    EXPECT_TRUE(failed_with(call_plugin("charrows", 1, {a.get()}), "String input is required!")) << id;
  }
}

TEST(Charrows, IgnoresArgumentsBeyondTheFirst) {
  ArrayPtr first = char_rows({"ab"});
  ArrayPtr second = matrix({{1}});
  CallOutcome out = call_plugin("charrows", 0, {first.get(), second.get()});
  ASSERT_TRUE(succeeded(out));
  EXPECT_EQ(out.console, "ab\n");
}

}  // namespace
}  // namespace mexhost::testing
