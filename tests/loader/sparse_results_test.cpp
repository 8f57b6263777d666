// A sparse array a plug-in returns is checked before the host reads it, in
// strict mode and out of it, whether the plug-in was built for 64-bit or for
// 32-bit sizes (the same source).
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "arrays.h"
#include "mx_host.h"
#include "plugin_call.h"

namespace mexhost::testing {
namespace {

constexpr const char* kPlugins[] = {"sparse_results", "sparse_results32"};

TEST(SparseResults, AWellFormedOneGrownByReallocationIsReturned) {
  ArrayPtr kind = matrix({{0}});
  for (bool strict : {true, false}) {
    for (const char* plugin : kPlugins) {
      CallOutcome outcome = call_plugin(plugin, 1, {kind.get()}, strict);
      ASSERT_FALSE(outcome.error) << *outcome.error;
      const mxArray* s = outcome.results.at(0).get();
      ASSERT_TRUE(mxIsSparse(s));
      EXPECT_EQ(mxGetNzmax_730(s), 3u);
      const double* values = mxGetPr(s);
      EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{1, 2, 3}));
      EXPECT_EQ(mxGetIr_730(s)[1], 2u);
      EXPECT_EQ(mxGetJc_730(s)[3], 3u);
    }
  }
}

struct IllFormedCase {
  double kind;
  const char* message;
};
std::ostream& operator<<(std::ostream& out, const IllFormedCase& c) { return out << "kind " << c.kind; }

class IllFormedSparseResults : public ::testing::TestWithParam<IllFormedCase> {};

TEST_P(IllFormedSparseResults, AreTheCallsError) {
  ArrayPtr kind = matrix({{GetParam().kind}});
  for (bool strict : {true, false})
    for (const char* plugin : kPlugins)
      EXPECT_TRUE(failed_with(call_plugin(plugin, 1, {kind.get()}, strict), GetParam().message)) << plugin;
}

INSTANTIATE_TEST_SUITE_P(
    SparseResults, IllFormedSparseResults,
    ::testing::Values(
        IllFormedCase{1, "Result 1 is an ill-formed sparse array: column 3 ends at 7, beyond its room for 3 values."},
        IllFormedCase{2,
                      "Result 1 is an ill-formed sparse array: row index 1000000000 in column 1 is not below its 3 "
                      "rows."},
        IllFormedCase{3,
                      "Result 1 is an ill-formed sparse array: the row indices of column 1 do not increase (0 "
                      "then 0)."},
        IllFormedCase{4,
                      "Result 1 is an ill-formed sparse array: the row indices of column 1 do not increase (2 "
                      "then 1)."}));

// One past the column starts lands in a guard zone, of the array's own block
// or of the 32-bit copy the plug-in was handed: reported in strict mode,
// absorbed out of it.
TEST(SparseResults, AWritePastTheColumnStartsIsReportedNamingTheBlock) {
  ArrayPtr kind = matrix({{5}});
  EXPECT_TRUE(failed_with(call_plugin("sparse_results", 1, {kind.get()}),
                          "Strict check: the plug-in wrote past the end of the 32-byte column start block of result 1, "
                          "a 3x3 sparse double array, at bytes 32 to 39 from its start."));
  EXPECT_TRUE(failed_with(call_plugin("sparse_results32", 1, {kind.get()}),
                          "Strict check: the plug-in wrote past the end of the 16-byte 32-bit column start copy of a "
                          "3x3 sparse double array, at bytes 16 to 19 from its start."));
  for (const char* plugin : kPlugins) {
    CallOutcome lenient = call_plugin(plugin, 1, {kind.get()}, false);
    ASSERT_TRUE(succeeded(lenient)) << plugin;
    EXPECT_EQ(mxGetJc_730(lenient.results.at(0).get())[3], 3u) << plugin;
  }
}

}  // namespace
}  // namespace mexhost::testing
