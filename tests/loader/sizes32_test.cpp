// Plug-ins built for 32-bit sizes, beside those of the 64-bit interface in
// the same session: the int sizes and index arrays they are handed, what
// they write back, and their refusals, strict and lenient alike.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "arrays.h"
#include "mx_host.h"
#include "plugin_call.h"

namespace mexhost::testing {
namespace {

// A sparse double matrix from its indices and values; nzmax is the number of values.
ArrayPtr sparse(std::size_t m, std::size_t n, const std::vector<std::size_t>& jc, const std::vector<std::size_t>& ir,
                const std::vector<double>& values) {
  // The lists go in as given, with no check here: jc needs n + 1 column starts, the last equal to
  // values.size(), and ir one zero-based row per value. A longer list would run past the block it
  // is copied into.
  ArrayPtr s(mxCreateSparse_730(m, n, values.size(), mxREAL));
  std::copy(jc.begin(), jc.end(), mxGetJc_730(s.get()));
  std::copy(ir.begin(), ir.end(), mxGetIr_730(s.get()));
  std::copy(values.begin(), values.end(), mxGetPr(s.get()));
  return s;
}

// 3-by-2: (1,1) = 5, (3,1) = 2, (2,2) = 4.
ArrayPtr small_sparse() { return sparse(3, 2, {0, 2, 3}, {0, 2, 1}, {5, 2, 4}); }

std::vector<std::size_t> ir_of(const mxArray* s) {
  // Stops at the last column start, which is the number of entries in use, rather than at nzmax,
  // so spare room is not compared. For small_sparse that start is jc[2] = 3, giving {0, 2, 1}.
  return {mxGetIr_730(s), mxGetIr_730(s) + mxGetJc_730(s)[mxGetN(s)]};
}
// One start per column and a closing one, hence n + 1 values.
std::vector<std::size_t> jc_of(const mxArray* s) { return {mxGetJc_730(s), mxGetJc_730(s) + mxGetN(s) + 1}; }

// The grown 4-by-3 matrix of the probe: (2,1) = 1, (4,1) = 2, (1,3) = 3, (3,3) = 4.
void expect_grown_sparse(const mxArray* s) {
  // Fatal, because the index arrays read below exist only in a sparse array. It leaves this helper
  // only, not the test that called it.
  ASSERT_TRUE(mxIsSparse(s));
  EXPECT_EQ(dims_of(s), (Dims{4, 3}));
  EXPECT_EQ(mxGetNzmax_730(s), 4u);
  // Column c holds the entries from jc[c] up to, not including, jc[c + 1]: entries 0 and 1 in the
  // first column, none in the second (2 to 2), entries 2 and 3 in the third.
  EXPECT_EQ(jc_of(s), (std::vector<std::size_t>{0, 2, 2, 4}));
  EXPECT_EQ(ir_of(s), (std::vector<std::size_t>{1, 3, 0, 2}));
  EXPECT_EQ(std::vector<double>(mxGetPr(s), mxGetPr(s) + 4), (std::vector<double>{1, 2, 3, 4}));
}

// A case gives the probe's mode, a builder for the arguments after it, the message expected when
// strict, the one expected when lenient, and a check of the result; a null message means the call
// succeeds. The sizes of 3000000000 are past the 2147483647 an int can hold, yet cost little
// memory: one array has a zero dimension, the other is sparse with a single entry.
class Sizes32Probe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(Sizes32Probe, StrictAndLenient) {
  // The follow-up call runs in the same mode as the case, so a refusal that left the plug-in or
  // the host in a bad state would show up here.
  run_probe_case("sizes32_probe", 1, GetParam(), ArgumentsKept::when_strict, [](bool strict) {
    // The host serves the next call of the same plug-in.
    EXPECT_TRUE(succeeded(call_plugin("sizes32_probe", 1, {text("create").get()}, strict)));
  });
}

// Lets a case write its expected values inside EXPECT_EQ: a bare braced list there would be split
// at its commas into extra macro arguments.
std::vector<double> row(std::initializer_list<double> values) { return values; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Sizes32, Sizes32Probe,
    ::testing::Values(
        ProbeCase{"dims", [] { return arg_list(numeric(mxDOUBLE_CLASS, {2, 3, 4})); }, nullptr, nullptr,
                    [](const mxArray* r) { EXPECT_EQ(real_of(r), row({2, 3, 4})); }},
        ProbeCase{"dims", [] { return arg_list(numeric(mxUINT8_CLASS, {0, 7})); }, nullptr, nullptr,
                    [](const mxArray* r) { EXPECT_EQ(real_of(r), row({0, 7})); }},
        ProbeCase{"dims", [] { return arg_list(small_sparse()); }, nullptr, nullptr,
                    [](const mxArray* r) { EXPECT_EQ(real_of(r), row({3, 2})); }},
        ProbeCase{"dims", [] { return arg_list(numeric(mxDOUBLE_CLASS, {0, 3000000000u})); },
                    "mxGetDimensions: dimension 2 of the array is 3000000000, beyond what a 32-bit size holds.",
                    "mxGetDimensions: dimension 2 of the array is 3000000000, beyond what a 32-bit size holds."},
        ProbeCase{"create", nullptr, nullptr, nullptr,
                    [](const mxArray* r) {
                      // Fatal, since the cast to int below is valid only for this class.
                      ASSERT_TRUE(mxIsInt32(r));
                      EXPECT_EQ(dims_of(r), (Dims{2, 3, 4}));
                      // Zero-based subscripts (1, 2, 3) in a 2-by-3-by-4 array: a column step is 2
                      // and a page step 2 * 3 = 6, so the index is 1 + 4 + 18 = 23, the last of 24
                      // elements. Mixed-up dimensions would put the 7 elsewhere.
                      EXPECT_EQ(static_cast<const int*>(mxGetData(r))[1 + 2 * 2 + 3 * 6], 7);
                    }},
        ProbeCase{"reshape", nullptr, nullptr, nullptr,
                    [](const mxArray* r) { EXPECT_EQ(dims_of(r), (Dims{3, 4})); }},
        ProbeCase{"cells", [] { return arg_list(numeric(mxDOUBLE_CLASS, {2, 5})); }, nullptr, nullptr,
                    [](const mxArray* c) {
                      // The first cell holds a struct whose "size" is the element count of the
                      // 2-by-5 argument, 10.
                      EXPECT_EQ(mxGetScalar(mxGetField_730(mxGetCell_730(c, 0), 0, "size")), 10);
                      EXPECT_EQ(codes_of(mxGetCell_730(c, 1)), u"abc");
                    }},
        ProbeCase{"sparse_sums", [] { return arg_list(small_sparse()); }, nullptr, nullptr,
                    [](const mxArray* r) { EXPECT_EQ(real_of(r), row({5 * 1 + 2 * 3, 4 * 2})); }},
        ProbeCase{"sparse_grown", nullptr, nullptr, nullptr, expect_grown_sparse},
        ProbeCase{"sparse_copy", nullptr, nullptr, nullptr, expect_grown_sparse},
        ProbeCase{"sparse_widen", nullptr, nullptr, nullptr,
                    [](const mxArray* s) {
                      EXPECT_EQ(dims_of(s), (Dims{2, 3}));
                      // One entry in column 1, none in column 2, one in column 3; with the rows
                      // below, they sit at (1,1) and (2,3).
                      EXPECT_EQ(jc_of(s), (std::vector<std::size_t>{0, 1, 1, 2}));
                      EXPECT_EQ(ir_of(s), (std::vector<std::size_t>{0, 1}));
                    }},
        ProbeCase{"sparse_set_then_fill", nullptr, nullptr, nullptr,
                    [](const mxArray* s) {
                      ASSERT_TRUE(mxIsSparse(s) && mxIsLogical(s));
                      // One entry per column: row 3 in column 1 and row 1 in column 2. Rows need
                      // to increase only within a column, so 2 followed by 0 is well formed.
                      EXPECT_EQ(jc_of(s), (std::vector<std::size_t>{0, 1, 2}));
                      EXPECT_EQ(ir_of(s), (std::vector<std::size_t>{2, 0}));
                    }},
        ProbeCase{"sparse_ill_formed", nullptr,
                    "Result 1 is an ill-formed sparse array: row index -1 in column 1 is negative.",
                    "Result 1 is an ill-formed sparse array: row index -1 in column 1 is negative."},
        ProbeCase{"same_pointer", [] { return arg_list(small_sparse()); }, nullptr, nullptr,
                    [](const mxArray* r) { EXPECT_TRUE(mxIsLogicalScalarTrue(r)); }},
        ProbeCase{"write_arg_ir", [] { return arg_list(small_sparse()); },
                    "Strict check: the plug-in changed argument 2, which is read-only; the host put its value back.",
                    nullptr},
        ProbeCase{"nzmax", [] { return arg_list(small_sparse()); }, nullptr, nullptr,
                    [](const mxArray* r) { EXPECT_EQ(mxGetScalar(r), 3); }},
        ProbeCase{"ir", [] { return arg_list(small_sparse()); }, nullptr, nullptr,
                    [](const mxArray* r) { EXPECT_EQ(real_of(r), row({0, 2, 1})); }},
        ProbeCase{"ir", [] { return arg_list(sparse(3000000000u, 1, {0, 1}, {2999999999u}, {1})); },
                    "mxGetIr: row index 2999999999 of the array is beyond what a 32-bit index holds.",
                    "mxGetIr: row index 2999999999 of the array is beyond what a 32-bit index holds."},
        ProbeCase{"ir", [] { return arg_list(numeric(mxDOUBLE_CLASS, {1, 2})); }, nullptr, nullptr,
                    [](const mxArray* r) { EXPECT_TRUE(mxIsEmpty(r)); }},
        ProbeCase{"negative_size", nullptr, "mxCreateDoubleMatrix was given a negative size (-1).",
                    "mxCreateDoubleMatrix was given a negative size (-1)."},
        ProbeCase{"negative_dim", nullptr, "mxCreateNumericArray was given a negative dimension (-3).",
                    "mxCreateNumericArray was given a negative dimension (-3)."},
        ProbeCase{"negative_index", [] { return arg_list(cell({1, 1}, arg_list(matrix({{1}})))); },
                    "mxGetCell was given a negative index (-1).", "mxGetCell was given a negative index (-1)."},
        ProbeCase{"small_ir_block", nullptr, "mxSetIr was given a 12-byte block for row indices of 16 bytes.",
                    "mxSetIr was given a 12-byte block for row indices of 16 bytes."}),
    [](const auto& info) { return std::string(info.param.mode) + "_" + std::to_string(info.index); });
// clang-format on

// The two kinds in one session: a 64-bit plug-in reads what a 32-bit one
// returned, and the other way round, each through its own sizes.
TEST(Sizes32, BothKindsShareArraysInOneSession) {
  for (bool strict : {true, false}) {
    // The result is passed on below by raw pointer, so this outcome has to outlive the second
    // call.
    CallOutcome made = call_plugin("sizes32_probe", 1, {text("sparse_grown").get()}, strict);
    ASSERT_TRUE(succeeded(made));
    // The temporary made by text() lives until the end of the full expression, which covers the
    // whole call.
    CallOutcome read = call_plugin("sizes32_probe", 1, {text("sparse_sums").get(), made.results.at(0).get()}, strict);
    ASSERT_TRUE(succeeded(read));
    // Each value is weighted by its one-based row and summed per column: 1 * 2 + 2 * 4 = 10, an
    // empty column gives 0, and 3 * 1 + 4 * 3 = 15.
    EXPECT_EQ(real_of(read.results.at(0).get()), row({1 * 2 + 2 * 4, 0, 3 * 1 + 4 * 3}));
    // Kind 0 asks for the well-formed matrix: values 1 and 2 in rows 1 and 3 of column 1, and 3 in
    // row 2 of column 3.
    CallOutcome made64 = call_plugin("sparse_results", 1, {matrix({{0}}).get()}, strict);
    ASSERT_TRUE(succeeded(made64));
    CallOutcome read32 =
        call_plugin("sizes32_probe", 1, {text("sparse_sums").get(), made64.results.at(0).get()}, strict);
    ASSERT_TRUE(succeeded(read32));
    // The same weighting gives 1 + 6 = 7, then 0 for the empty column, then 6.
    EXPECT_EQ(real_of(read32.results.at(0).get()), row({1 * 1 + 2 * 3, 0, 3 * 2}));
  }
}

}  // namespace
}  // namespace mexhost::testing
