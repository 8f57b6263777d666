// Sparse matrices in the array library: creation, the index blocks, their
// setters, copies, and the check of an ill-formed one.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "arrays.h"
#include "mx_host.h"

namespace mexhost::testing {
namespace {

// 3-by-4 double: (1,1) = 1, (3,1) = 2, (2,3) = 3, room for 5 values.
ArrayPtr sample_sparse() {
  // Five slots for three values leave two spare, so the tests can tell the room (nzmax) from the
  // number of values held.
  ArrayPtr s(mxCreateSparse_730(3, 4, 5, mxREAL));
  const double values[] = {1, 2, 3};
  const std::size_t rows[] = {0, 2, 1};
  // Column j (from 0) owns slots starts[j] up to but not including starts[j + 1]. Column 0 has
  // slots 0 and 1, columns 1 and 3 are empty, column 2 has slot 2, and the last entry, 3, is the
  // number of values in use.
  const std::size_t starts[] = {0, 2, 2, 3, 3};
  std::memcpy(mxGetPr(s.get()), values, sizeof values);
  std::memcpy(mxGetIr_730(s.get()), rows, sizeof rows);
  std::memcpy(mxGetJc_730(s.get()), starts, sizeof starts);
  return s;
}

TEST(Sparse, AnswersAsAMatrixOfItsClassWithItsValuesInTheDataBlocks) {
  ArrayPtr s = sample_sparse();
  EXPECT_TRUE(mxIsSparse(s.get()));
  EXPECT_TRUE(mxIsDouble(s.get()));
  EXPECT_TRUE(mxIsNumeric(s.get()));
  EXPECT_FALSE(mxIsComplex(s.get()));
  EXPECT_EQ(mxGetM(s.get()), 3u);
  EXPECT_EQ(mxGetN(s.get()), 4u);
  // Counts all positions, 3 * 4, not the values stored or the room for them.
  EXPECT_EQ(mxGetNumberOfElements(s.get()), 12u);
  EXPECT_EQ(mxGetNzmax_730(s.get()), 5u);
  EXPECT_EQ(mxGetPr(s.get())[2], 3.0);
  EXPECT_EQ(mxGetData(s.get()), static_cast<void*>(mxGetPr(s.get())));
  EXPECT_EQ(mxGetPi(s.get()), nullptr);
  EXPECT_EQ(sparse_fault(s.get()), "");

  ArrayPtr z(mxCreateSparse_730(2, 2, 0, mxCOMPLEX));
  EXPECT_TRUE(mxIsComplex(z.get()));
  EXPECT_NE(mxGetPi(z.get()), nullptr);
  EXPECT_EQ(mxGetNzmax_730(z.get()), 1u);  // room for one value at least
  // With two columns, entry 2 is the last start, so 0 here means that no value is in use.
  EXPECT_EQ(mxGetJc_730(z.get())[2], 0u);

  ArrayPtr b(mxCreateSparseLogicalMatrix_730(1000000, 1000000, 3));  // no room for m*n values is needed
  EXPECT_TRUE(mxIsLogical(b.get()));
  EXPECT_TRUE(mxIsSparse(b.get()));
  EXPECT_NE(mxGetLogicals(b.get()), nullptr);

  ArrayPtr full = matrix({{1, 2}});
  EXPECT_FALSE(mxIsSparse(full.get()));
  EXPECT_EQ(mxGetIr_730(full.get()), nullptr);
  EXPECT_EQ(mxGetJc_730(full.get()), nullptr);
  // A full array reports its element count as nzmax, while its index blocks are null.
  EXPECT_EQ(mxGetNzmax_730(full.get()), 2u);
}

TEST(Sparse, DuplicateCopiesValuesAndIndices) {
  ArrayPtr s = sample_sparse();
  ArrayPtr copy(mxDuplicateArray(s.get()));
  EXPECT_TRUE(mxIsSparse(copy.get()));
  // Equal although the blocks are at different addresses, so for sparse arrays the fingerprint
  // goes by contents.
  EXPECT_EQ(fingerprint(copy.get()), fingerprint(s.get()));
  EXPECT_NE(mxGetIr_730(copy.get()), mxGetIr_730(s.get()));
  // Column 0 of the copy now has rows 0 and 1 instead of 0 and 2; the values are the same, and the
  // original must not change.
  mxGetIr_730(copy.get())[1] = 1;
  EXPECT_NE(fingerprint(copy.get()), fingerprint(s.get()));  // the indices count
}

TEST(Sparse, NzmaxGrowsAndShrinksKeepingWhatFits) {
  ArrayPtr s = sample_sparse();
  mxSetNzmax_730(s.get(), 100);
  EXPECT_EQ(mxGetNzmax_730(s.get()), 100u);
  EXPECT_EQ(mxGetPr(s.get())[2], 3.0);
  EXPECT_EQ(mxGetIr_730(s.get())[1], 2u);
  // The room gained by growing reads as zero.
  EXPECT_EQ(mxGetPr(s.get())[99], 0.0);
  EXPECT_EQ(sparse_fault(s.get()), "");
  mxSetNzmax_730(s.get(), 3);
  EXPECT_EQ(mxGetPr(s.get())[2], 3.0);
  EXPECT_EQ(sparse_fault(s.get()), "");
  mxSetNzmax_730(s.get(), 2);  // fewer than the values it holds
  // The column starts still end at 3 while the room is now 2, so the setter accepts the call and
  // the fault is left for sparse_fault to find.
  EXPECT_NE(sparse_fault(s.get()), "");
}

TEST(Sparse, IndexSettersTakeScratchBlocksLargeEnough) {
  ArrayPtr s = sample_sparse();
  // The block must cover the whole room of 5, though only the first three entries are in use.
  auto* rows = static_cast<std::size_t*>(mxCalloc(5, sizeof(std::size_t)));
  rows[0] = 1;
  rows[1] = 2;
  rows[2] = 0;
  mxSetIr_730(s.get(), rows);
  // The same address comes back: the array adopts the block and makes no copy.
  EXPECT_EQ(mxGetIr_730(s.get()), rows);
  EXPECT_EQ(sparse_fault(s.get()), "");
  std::size_t foreign[5] = {};
  EXPECT_THROW(mxSetIr_730(s.get(), foreign), CallError);
  void* small = mxCalloc(4, sizeof(std::size_t));  // column starts need n + 1 = 5
  EXPECT_THROW(mxSetJc_730(s.get(), static_cast<std::size_t*>(small)), CallError);
  // A refused block still belongs to the caller, who frees it.
  mxFree(small);
  ArrayPtr full = matrix({{1}});
  // Two entries would be enough for the n + 1 starts of a 1-by-1 matrix, so the refusal is due to
  // the array being full, not to the size.
  void* block = mxCalloc(2, sizeof(std::size_t));
  EXPECT_THROW(mxSetJc_730(full.get(), static_cast<std::size_t*>(block)), CallError);
  EXPECT_THROW(mxSetNzmax_730(full.get(), 3), CallError);
  mxFree(block);
}

// There is one more start than there are columns, hence the + 1 on the end pointer.
std::vector<std::size_t> starts_of(const mxArray* s) { return {mxGetJc_730(s), mxGetJc_730(s) + mxGetN(s) + 1}; }

std::string refusal_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const CallError& error) {
    return error.message();
  }
  // A marker rather than an empty string, so that a call which failed to throw is plain in the
  // test output.
  return "<no error>";
}

TEST(Sparse, ShapeSettersChangeRowsAndColumnsWithinTheRoomOfTheColumnStarts) {
  ArrayPtr s = sample_sparse();  // 3-by-4, starts {0, 2, 2, 3, 3}
  mxSetM_730(s.get(), 5);
  EXPECT_EQ(dims_of(s.get()), (Dims{5, 4}));
  EXPECT_EQ(mxGetNumberOfElements(s.get()), 20u);
  EXPECT_EQ(sparse_fault(s.get()), "");
  mxSetM_730(s.get(), 2);  // a row index left beyond the rows: the result check says so
  EXPECT_EQ(sparse_fault(s.get()), "row index 2 in column 1 is not below its 2 rows");
  // Putting the third row back makes row index 2 valid again before the column tests.
  mxSetM_730(s.get(), 3);
  // Fewer columns keep the values of those left; more get empty columns.
  mxSetN_730(s.get(), 2);
  EXPECT_EQ(dims_of(s.get()), (Dims{3, 2}));
  EXPECT_EQ(starts_of(s.get()), (std::vector<std::size_t>{0, 2, 2}));
  mxSetN_730(s.get(), 4);
  // The new columns start where the last kept one ended, at 2. The value that was in the third
  // column does not come back, although its slot was never cleared by the caller.
  EXPECT_EQ(starts_of(s.get()), (std::vector<std::size_t>{0, 2, 2, 2, 2}));
  EXPECT_EQ(sparse_fault(s.get()), "");
  // More columns than the starts have room for: the host's block grows (in a
  // plug-in's call, strict mode awaits a block of starts from mxSetJc).
  mxSetN_730(s.get(), 5);
  // Five columns need six starts, one more than the block made for four columns holds.
  EXPECT_EQ(starts_of(s.get()), (std::vector<std::size_t>{0, 2, 2, 2, 2, 2}));
  EXPECT_EQ(sparse_fault(s.get()), "");
  mxSetN_730(s.get(), 4);
  EXPECT_EQ(refusal_of([&] {
              // 3 * 2 * 2 equals the present 12 elements, so the refusal is about the number of
              // dimensions and not a change of size.
              const std::size_t dims[3] = {3, 2, 2};
              mxSetDimensions_730(s.get(), dims, 3);
            }),
            "mxSetDimensions_730 was given 3 dimensions for a sparse array, which has two.");
  // A larger block of starts installed first: its starts are the author's, kept.
  auto* starts = static_cast<std::size_t*>(mxCalloc(8, sizeof(std::size_t)));
  // Eight starts serve seven columns. While the array has four, only the first five entries count;
  // after widening, the fifth column holds slot 2. Had the setter filled the new starts itself,
  // they would read 2 instead of 3.
  const std::size_t wider[8] = {0, 2, 2, 2, 2, 3, 3, 3};
  std::memcpy(starts, wider, sizeof wider);
  mxSetJc_730(s.get(), starts);
  const std::size_t dims[2] = {3, 7};
  mxSetDimensions_730(s.get(), dims, 2);
  EXPECT_EQ(starts_of(s.get()), (std::vector<std::size_t>(wider, wider + 8)));
  EXPECT_EQ(sparse_fault(s.get()), "");
}

// Index blocks and the message expected for them, where an empty message means well formed.
// Messages count columns from 1 but give row indices from 0, as stored.
struct FaultCase {
  const char* name;
  std::vector<std::size_t> rows, starts;  // of a 3-by-4 array with room for 5 values
  const char* fault;
};
std::ostream& operator<<(std::ostream& out, const FaultCase& c) { return out << c.name; }

class SparseFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SparseFaults, AreNamed) {
  const FaultCase& c = GetParam();
  ArrayPtr s(mxCreateSparse_730(3, 4, 5, mxREAL));
  // A case may list fewer rows than the room, but never more than 5, and it must list all 5
  // starts, as the copy has no other bound.
  std::memcpy(mxGetIr_730(s.get()), c.rows.data(), c.rows.size() * sizeof(std::size_t));
  std::memcpy(mxGetJc_730(s.get()), c.starts.data(), c.starts.size() * sizeof(std::size_t));
  EXPECT_EQ(sparse_fault(s.get()), c.fault);
  // Inside a cell too.
  ArrayPtr holder(mxCreateCellMatrix_730(1, 2));
  // The cell takes ownership, hence release. Slot 0 stays null, which the check has to pass over
  // on its way to the faulty element.
  mxSetCell_730(holder.get(), 1, s.release());
  EXPECT_EQ(sparse_fault(holder.get()), c.fault);
}

// In StartsDecrease the third column also has rows 2 then 1, yet the start is what gets reported,
// so it has to be looked at before the rows. RowsNotIncreasing shows that a repeated row counts as
// a fault too.
INSTANTIATE_TEST_SUITE_P(
    Sparse, SparseFaults,
    ::testing::Values(
        FaultCase{"WellFormed", {0, 2, 1}, {0, 2, 2, 3, 3}, ""},
        FaultCase{"FirstStartNotZero", {0, 2, 1}, {1, 2, 2, 3, 3}, "its first column starts at 1, not 0"},
        FaultCase{"StartsDecrease", {0, 2, 1}, {0, 2, 1, 3, 3}, "column 3 starts at 1, before column 2 (at 2)"},
        FaultCase{"BeyondNzmax", {0, 1, 2, 0, 1}, {0, 3, 5, 6, 6}, "column 3 ends at 6, beyond its room for 5 values"},
        FaultCase{"RowOutOfRange", {0, 3}, {0, 2, 2, 2, 2}, "row index 3 in column 1 is not below its 3 rows"},
        FaultCase{
            "RowsNotIncreasing", {2, 2}, {0, 0, 2, 2, 2}, "the row indices of column 2 do not increase (2 then 2)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mexhost::testing
