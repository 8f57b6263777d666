// Data blocks that change hands: a result's block taken by another owner,
// outside memory lent to arrays and never freed by the host.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "arrays.h"
#include "mx_host.h"

namespace mexhost::testing {
namespace {

// Follows data blocks across a change of owner in both directions. take_data hands an array's
// block out, leaving the array empty but of the same class, and the block then lives until
// release_taken_data. lend_data goes the other way, wrapping memory that stays with the caller, so
// destroying such an array must leave the values alone.
TEST(Handover, ATakenBlockKeepsItsValuesAndOutlivesItsArray) {
  ArrayPtr a = numeric(mxINT32_CLASS, {3, 2});
  std::iota(static_cast<int*>(mxGetData(a.get())), static_cast<int*>(mxGetData(a.get())) + 6, 1);
  const TakenData taken = take_data(a.get());
  ASSERT_NE(taken.block, nullptr);
  EXPECT_TRUE(mxIsEmpty(a.get()));
  EXPECT_EQ(mxGetClassID(a.get()), mxINT32_CLASS);
  // Destroying the array before the values are read shows that the block no longer depends on it.
  a.reset();
  const int* values = static_cast<const int*>(taken.block);
  EXPECT_EQ(std::vector<int>(values, values + 6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  release_taken_data(taken);
}

TEST(Handover, OnlyPlainRealDataIsTaken) {
  ArrayPtr complex(mxCreateDoubleMatrix_730(2, 2, mxCOMPLEX));
  ArrayPtr cell(mxCreateCellMatrix_730(1, 2));
  ArrayPtr sparse(mxCreateSparse_730(3, 3, 2, mxREAL));
  ArrayPtr empty(mxCreateDoubleMatrix_730(0, 3, mxREAL));
  // A refusal is a null block, not an exception, and a null array is answered the same way.
  for (mxArray* a : {complex.get(), cell.get(), sparse.get(), empty.get()}) EXPECT_EQ(take_data(a).block, nullptr);
  EXPECT_EQ(take_data(nullptr).block, nullptr);
}

TEST(Handover, LentMemoryIsReadAndNeverFreedEvenWhenLentTwice) {
  std::vector<double> outside{1, 2, 3, 4, 5, 6};
  const std::size_t dims[] = {2, 3};
  {
    ArrayPtr a = lend_data(mxDOUBLE_CLASS, dims, outside.data());
    ArrayPtr b = lend_data(mxDOUBLE_CLASS, dims, outside.data());
    EXPECT_EQ(mxGetPr(a.get()), outside.data());
    EXPECT_EQ(mxGetM(a.get()), 2u);
    EXPECT_EQ(mxGetN(b.get()), 3u);
    ArrayPtr copy(mxDuplicateArray(a.get()));
    // A duplicate owns a block of its own, so it may outlive the lent memory.
    EXPECT_NE(mxGetPr(copy.get()), outside.data());
    EXPECT_EQ(mxGetPr(copy.get())[5], 6.0);
  }
  EXPECT_EQ(outside, (std::vector<double>{1, 2, 3, 4, 5, 6}));  // freed twice, it would be gone
}

}  // namespace
}  // namespace mexhost::testing
