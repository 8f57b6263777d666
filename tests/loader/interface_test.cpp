// The common interface used from inside a plug-in call: an ordinary C
// plug-in that goes through it, strict and lenient, misuse included.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "mex_host.h"
#include "mx_host.h"
#include "plugin_call.h"
#include "plugin_error.h"

namespace mexhost::testing {
namespace {

std::string field_text(const mxArray* s, std::size_t i, const char* name) {
  const mxArray* v = mxGetField_730(s, i, name);
  return v == nullptr ? "<none>" : utf8_from_codes(mxGetChars(v), mxGetNumberOfElements(v));
}

// Holds no state; it only ties ProbeCase to the TEST_P below, so each row of the table becomes one
// test.
class ProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTest, StrictAndLenient) { run_probe_case("interface_probe", 0, GetParam(), ArgumentsKept::always); }

// A row gives the mode, a maker of further arguments, the error expected from a strict host, the
// error expected from a lenient one, and a check of the result. Null for an error means the call
// succeeds in that mode: "free_given_data" fails only when strict, "set_small_data" in both. The
// row index is added to each test name because gtest needs unique names and "colsums" occurs
// twice, giving colsums_0 and colsums_1.
INSTANTIATE_TEST_SUITE_P(
    Interface, ProbeTest,
    ::testing::Values(
        ProbeCase{"colsums",
                  [] {
                    return arg_list(matrix({{1, 2}, {3, 4}}));
                  },
                  nullptr, nullptr,
                  [](const mxArray* r) {
                    // The sums run down the columns: 1 + 3 = 4 and 2 + 4 = 6. Summing along the
                    // rows would give 3 and 7.
                    EXPECT_EQ(real_of(r), (std::vector<double>{4, 6}));
                  }},
        ProbeCase{"colsums", [] { return arg_list(text("no")); }, "Input must be a real double matrix, not char!",
                  "Input must be a real double matrix, not char!"},
        ProbeCase{"struct", nullptr, nullptr, nullptr,
                  [](const mxArray* s) {
                    ASSERT_TRUE(mxIsStruct(s));
                    EXPECT_EQ(dims_of(s), (Dims{1, 2}));
                    // ASSERT rather than EXPECT, since the next line asks for the name of field 2,
                    // which exists only if there are three fields.
                    ASSERT_EQ(mxGetNumberOfFields(s), 3);
                    EXPECT_STREQ(mxGetFieldNameByNumber(s, 2), "tags");
                    EXPECT_EQ(field_text(s, 0, "name"), "Ada");
                    EXPECT_EQ(field_text(s, 1, "name"), "Alan");
                    EXPECT_EQ(mxGetScalar(mxGetField_730(s, 0, "age")), 36);
                    // A field exists for every element of a struct array, but one that was never
                    // given a value reads as null. Element 0 has an age, element 1 has none.
                    EXPECT_EQ(mxGetField_730(s, 1, "age"), nullptr);
                    EXPECT_TRUE(mxIsCell(mxGetField_730(s, 1, "tags")));
                  }},
        ProbeCase{"remove_field", nullptr, nullptr, nullptr,
                  [](const mxArray* s) {
                    ASSERT_EQ(mxGetNumberOfFields(s), 2);
                    EXPECT_EQ(mxGetFieldNumber(s, "age"), -1);
                    // Field numbers close up after a removal: "tags" was number 2 in the "struct"
                    // case and is 1 once "age" is gone. A number looked up before a removal must
                    // not be used after it.
                    EXPECT_EQ(mxGetFieldNumber(s, "tags"), 1);
                    EXPECT_EQ(field_text(s, 1, "name"), "Alan");
                    EXPECT_TRUE(mxIsCell(mxGetField_730(s, 1, "tags")));
                  }},
        ProbeCase{"set_data", nullptr, nullptr, nullptr,
                  [](const mxArray* r) {
                    EXPECT_EQ(real_of(r), (std::vector<double>{1, 2, 3}));
                    // Stops the check if there is no imaginary part, because mxGetPi would then
                    // give no block to index below.
                    ASSERT_TRUE(mxIsComplex(r));
                    EXPECT_EQ(mxGetPi(r)[2], -1);
                    EXPECT_EQ(mxGetPi(r)[0], 0);
                  }},
        ProbeCase{"set_foreign_data", nullptr,
                  "mxSetPr was given memory that mxMalloc, mxCalloc or mxRealloc did not hand out.",
                  "mxSetPr was given memory that mxMalloc, mxCalloc or mxRealloc did not hand out."},
        ProbeCase{"set_small_data", nullptr, "mxSetPr was given a 8-byte block for data of 32 bytes.",
                  "mxSetPr was given a 8-byte block for data of 32 bytes."},
        ProbeCase{"free_given_data", nullptr,
                  "Strict check: the plug-in freed the real data block of an array it made with mxFree and never "
                  "installed another with mxSetPr or mxSetData; a host would read the freed block.",
                  nullptr},
        ProbeCase{"text", [] { return arg_list(text("h\xc3\xa9!")); }, nullptr, nullptr,
                  [](const mxArray* c) {
                    // The argument's UTF-8 bytes c3 a9 arrive as the single code unit U+00E9, so
                    // the text has three elements although it was written with four bytes.
                    EXPECT_EQ(codes_of(mxGetCell_730(c, 0)), u"h\u00e9!");
                    // Characters are stored column by column. In the 2 by 2 array the codes a, c,
                    // b, blank read as the rows "ab" and "c ", the shorter row being padded with a
                    // blank.
                    EXPECT_EQ(codes_of(mxGetCell_730(c, 1)), u"acb ");
                    EXPECT_EQ(dims_of(mxGetCell_730(c, 1)), (Dims{2, 2}));
                    EXPECT_EQ(codes_of(mxGetCell_730(c, 2)), u"h");
                  }},
        ProbeCase{"destroy_own", nullptr, nullptr, nullptr},
        ProbeCase{"destroy_arg", nullptr,
                  "Strict check: the plug-in destroyed an array it did not create (an argument, or one the host "
                  "holds); it was left alone.",
                  nullptr},
        ProbeCase{"destroy_stored", nullptr,
                  "Strict check: the plug-in destroyed element 1 of a cell it made and installed nothing in its "
                  "place with mxSetCell; a host would read the destroyed array.",
                  nullptr, [](const mxArray* c) { EXPECT_EQ(mxGetScalar(mxGetCell_730(c, 0)), 1); }},
        ProbeCase{"change_arg_shape", [] { return arg_list(matrix({{1}})); },
                  "mxSetM_730 was given an array the call did not create; arguments are read-only.",
                  "mxSetM_730 was given an array the call did not create; arguments are read-only."},
        ProbeCase{"name", nullptr, nullptr, nullptr,
                  [](const mxArray* r) { EXPECT_EQ(codes_of(r), u"interface_probe"); }},
        ProbeCase{"trap", nullptr, nullptr, nullptr,
                  [](const mxArray* r) {
                    // The error's text comes back as an ordinary result, so the call itself
                    // succeeds although the function it asked for does not exist.
                    EXPECT_EQ(codes_of(r), u"mexCallMATLAB: there is no host function named \"no_such_function\".");
                  }},
        ProbeCase{"unlock", nullptr, "mexUnlock was called by a plug-in that is not locked.",
                  "mexUnlock was called by a plug-in that is not locked."}),
    [](const auto& info) { return std::string(info.param.mode) + "_" + std::to_string(info.index); });
// clang-format on

TEST(Interface, WarningsPrintAndTheCallGoesOn) {
  CallOutcome out = call_plugin("interface_probe", 1, {text("warn").get()});
  ASSERT_TRUE(succeeded(out));
  // The console shows both warnings in the order they were raised, each with the "Warning: "
  // prefix that last_warning().message leaves out.
  EXPECT_EQ(out.console, "Warning: careful with 3\nWarning: and this\n");
  EXPECT_TRUE(mxIsLogicalScalarTrue(out.results.at(0).get()));
  // Only the latest warning is remembered: "and this" has replaced "careful with 3". Its
  // identifier is empty since it was raised without one.
  EXPECT_EQ(last_warning().message, "and this");
  EXPECT_EQ(last_warning().identifier, "");
  ASSERT_TRUE(succeeded(call_plugin("interface_probe", 1, {text("warn_with_id").get()})));
  EXPECT_EQ(last_warning().message, "careful with this");
  // An identifier is kept apart from the message and does not appear in the text checked above.
  EXPECT_EQ(last_warning().identifier, "probe:careful");
}

// mexErrMsgIdAndTxt's identifier reaches the caller of the call; mexErrMsgTxt
// gives none.
TEST(Interface, AFailedCallCarriesThePluginsIdentifier) {
  struct Failing {
    const char* plugin;
    const char* mode;
    const char* identifier;
  };
  for (const Failing& f :
       {Failing{"interface_probe", "nosuch", "probe:mode"}, Failing{"misbehaves", "leak_then_fail", ""}}) {
    for (bool strict : {true, false}) {
      // A named ArrayPtr keeps the mode array alive for the whole call; args holds only a bare
      // pointer to it.
      ArrayPtr mode = text(f.mode);
      const mxArray* args[] = {mode.get()};
      try {
        // Calls the loader directly so that the PluginError can be caught here and its identifier
        // read.
        test_loader(strict).call(f.plugin, 0, args);
        // ADD_FAILURE records the failure and lets the loops go on to the remaining modes, where
        // FAIL would leave the test.
        ADD_FAILURE() << f.mode << " returned";
      } catch (const PluginError& error) {
        // The "leak_then_fail" row also shows that the strict host's leak check does not get in
        // the way of the plug-in's own error.
        EXPECT_EQ(error.identifier(), f.identifier) << f.mode << (strict ? " strict" : " lenient");
      }
    }
  }
}

TEST(Interface, ErrorsCarryTheirIdentifierAndFormattedText) {
  try {
    // Called straight from the test, without a plug-in. The function reports by throwing
    // CallError, so the line after it is reached only if it wrongly returns. The format "%d of %s"
    // with 3 and "four" yields "3 of four".
    mexErrMsgIdAndTxt("pkg:what", "%d of %s", 3, "four");
    FAIL() << "returned";
  } catch (const CallError& error) {
    EXPECT_EQ(error.identifier(), "pkg:what");
    EXPECT_EQ(error.message(), "3 of four");
  }
}

TEST(Interface, AFailedAssertionEndsTheCallNamingTheExpression) {
  CallOutcome out = call_plugin("interface_probe", 0, {text("assert").get()});
  // Must come before the checks below, which dereference the error.
  ASSERT_TRUE(out.error);
  // rfind with position 0 can match only at the very start, so this is a test for a prefix. The
  // text after the bracket holds the source path and line number, which depend on the build, so it
  // is searched for a fragment instead of being compared whole.
  EXPECT_EQ(out.error->rfind("Assertion failed: nrhs == 5, five arguments (", 0), 0u) << *out.error;
  EXPECT_NE(out.error->find("interface_probe.c, line "), std::string::npos) << *out.error;
}

TEST(Interface, APersistentArrayLivesAcrossCalls) {
  // Each call returns one more than the call before, which works only if the array outlives the
  // call that made it. An array dropped at the end of a call could not carry the count to 2 and 3.
  for (double expected : {1, 2, 3}) {
    CallOutcome out = call_plugin("interface_probe", 1, {text("persist").get()});
    ASSERT_TRUE(succeeded(out));
    EXPECT_EQ(real_of(out.results.at(0).get()), std::vector<double>{expected});
  }
}

}  // namespace
}  // namespace mexhost::testing
