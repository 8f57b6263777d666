// The sample table, pinned bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "arrays.h"
#include "build_curve_samples.h"

namespace mexhost::testing {
namespace {

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// SetUp builds a new table for each test, keeps the arrays for the checks of type and shape, and
// copies their numbers to t and y for the checks of values.
class CurveSamples : public ::testing::Test {
 protected:
  void SetUp() override {
    std::array<mxArray*, 2> table = build_curve_samples();  // outside a call: ours to destroy
    abscissa.reset(table[0]);
    ordinates.reset(table[1]);
    t = real_of(abscissa.get());
    y = real_of(ordinates.get());
  }
  ArrayPtr abscissa, ordinates;
  std::vector<double> t, y;
};

TEST_F(CurveSamples, AreTwoRealDoubleArraysOfSixtyThreeColumns) {
  for (const mxArray* a : {abscissa.get(), ordinates.get()}) {
    EXPECT_TRUE(mxIsDouble(a));
    EXPECT_FALSE(mxIsComplex(a));
  }
  // From 0 to about 6.2 in steps of 0.1 makes 62 steps, hence 63 samples.
  EXPECT_EQ(dims_of(abscissa.get()), (Dims{1, 63}));
  EXPECT_EQ(dims_of(ordinates.get()), (Dims{2, 63}));
}

TEST_F(CurveSamples, AbscissaAccumulatesTheStepByRepeatedAddition) {
  EXPECT_EQ(bits(t[0]), bits(0.0));
  // Each sample is tied to the one before it and not to i * 0.1, which rounds differently: 10 *
  // 0.1 is exactly 1.0, while ten additions end one ulp below.
  for (std::size_t i = 1; i < t.size(); ++i) EXPECT_EQ(bits(t[i]), bits(t[i - 1] + 0.1)) << i;
  EXPECT_EQ(bits(t[10]), 0x3FEFFFFFFFFFFFFFu) << "ten tenths fall short of 1.0";
  EXPECT_LT(t[62], 6.2);
  EXPECT_GT(t[62], 6.1999999);
}

TEST_F(CurveSamples, OrdinatesAreTheSineAndCosineOfEachAbscissa) {
  EXPECT_EQ(bits(y[0]), bits(0.0)) << "a positive zero";
  EXPECT_EQ(bits(y[1]), bits(1.0));
  for (std::size_t i = 1; i < t.size(); ++i) {
    // The sine is row 0 and the cosine row 1 of column i.
    EXPECT_EQ(bits(y[2 * i]), bits(std::sin(t[i]))) << "sine of sample " << i;
    EXPECT_EQ(bits(y[2 * i + 1]), bits(std::cos(t[i]))) << "cosine of sample " << i;
  }
}

}  // namespace
}  // namespace mexhost::testing
