// Axis limits, ticks and labels chosen from the data shown.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <ostream>

#include "axis_scale.h"

namespace mexhost::graphics {
namespace {

struct ScaleCase {
  const char* name;
  std::vector<double> values;
  std::vector<std::string> labels;  // one per tick, first to last
  double low, high;
};

std::ostream& operator<<(std::ostream& out, const ScaleCase& c) { return out << c.name; }

class AxisScales : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(AxisScales, RoundTicksFromLimitToLimit) {
  const ScaleCase& c = GetParam();
  AxisScale scale = scale_for(c.values);
  EXPECT_EQ(scale.labels, c.labels);
  EXPECT_DOUBLE_EQ(scale.low, c.low);
  EXPECT_DOUBLE_EQ(scale.high, c.high);
  ASSERT_EQ(scale.ticks.size(), c.labels.size());
  EXPECT_EQ(scale.ticks.front(), scale.low);
  EXPECT_EQ(scale.ticks.back(), scale.high);
  const double spacing = (scale.high - scale.low) / static_cast<double>(scale.ticks.size() - 1);
  for (std::size_t k = 0; k < scale.ticks.size(); ++k)
    EXPECT_NEAR(scale.ticks[k], scale.low + static_cast<double>(k) * spacing, spacing * 1e-9) << k;
}

INSTANTIATE_TEST_SUITE_P(
    Axis, AxisScales,
    ::testing::Values(
        ScaleCase{"SampleAbscissa", {0, 3.1, 6.2}, {"0", "1", "2", "3", "4", "5", "6", "7"}, 0, 7},
        ScaleCase{"SineRange", {-1, 0.2, 1}, {"-1", "-0.5", "0", "0.5", "1"}, -1, 1},
        ScaleCase{"NoValues", {}, {"0", "0.2", "0.4", "0.6", "0.8", "1"}, 0, 1},
        ScaleCase{"OnlyNotFinite", {NAN, INFINITY, -INFINITY}, {"0", "0.2", "0.4", "0.6", "0.8", "1"}, 0, 1},
        ScaleCase{"NotFiniteLeftOut", {NAN, 1, INFINITY, 3}, {"1", "1.5", "2", "2.5", "3"}, 1, 3},
        ScaleCase{"SingleZero", {0, 0}, {"-1", "-0.5", "0", "0.5", "1"}, -1, 1},
        ScaleCase{"SingleValue", {0.3}, {"0.27", "0.28", "0.29", "0.3", "0.31", "0.32", "0.33"}, 0.27, 0.33},
        ScaleCase{"RoundedOut", {0.15, 0.95}, {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"}, 0.1, 1},
        ScaleCase{"Negative", {-130, -20}, {"-140", "-120", "-100", "-80", "-60", "-40", "-20"}, -140, -20},
        ScaleCase{"Millions", {0, 1e7}, {"0", "2000000", "4000000", "6000000", "8000000", "10000000"}, 0, 1e7},
        ScaleCase{"Tiny", {1e-9, 5e-9}, {"1e-09", "2e-09", "3e-09", "4e-09", "5e-09"}, 1e-9, 5e-9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AxisScale, RangesAtThePrecisionEdgesStayFiniteAndOrdered) {
  for (const std::vector<double>& values : {std::vector<double>{1, std::nextafter(1.0, 2.0)},
                                            std::vector<double>{-DBL_MAX, DBL_MAX},
                                            std::vector<double>{1e300, 1.1e300}, std::vector<double>{DBL_MAX}}) {
    AxisScale scale = scale_for(values);
    EXPECT_TRUE(std::isfinite(scale.low) && std::isfinite(scale.high)) << values[0];
    EXPECT_LT(scale.low, scale.high) << values[0];
    EXPECT_LE(scale.low, values.front()) << values[0];
    EXPECT_GE(scale.high, values.back()) << values[0];
    EXPECT_EQ(scale.labels.size(), scale.ticks.size());
  }
}

}  // namespace
}  // namespace mexhost::graphics
