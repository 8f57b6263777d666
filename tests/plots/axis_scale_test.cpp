// Axis limits, ticks and labels chosen from the data shown or from limits
// set by hand, at ordinary ranges and at the edges of the double range.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <ostream>
#include <set>

#include "axis_scale.h"

namespace mexhost::graphics {
namespace {

// A label as the axis shows it: a true minus sign for a leading '-'.
std::string m(const std::string& digits) { return "\xe2\x88\x92" + digits; }

// One row of the parameterised test: values go to scale_for, and the other fields are the exact
// scale it must give back. The number of labels also fixes the number of ticks, since the test
// wants one tick for each label.
struct ScaleCase {
  const char* name;
  std::vector<double> values;
  std::vector<std::string> labels;  // one per tick, first to last
  // The scale's ends, which may lie beyond the data: {-130, -20} expects -140 to -20, because a
  // step of 20 has a tick at -140 and none at -130.
  double low, high;
};

// GoogleTest prints a parameter through this operator, so a failure names the case instead of
// dumping the struct's bytes.
std::ostream& operator<<(std::ostream& out, const ScaleCase& c) { return out << c.name; }

class AxisScales : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(AxisScales, RoundTicksFromLimitToLimit) {
  const ScaleCase& c = GetParam();
  AxisScale scale = scale_for(c.values);
  EXPECT_EQ(scale.labels, c.labels);
  EXPECT_DOUBLE_EQ(scale.low, c.low);
  EXPECT_DOUBLE_EQ(scale.high, c.high);
  // Fatal, so the division below runs only with the case's own tick count. The rows all list seven
  // labels or more, so size() - 1 can neither be zero nor wrap around.
  ASSERT_EQ(scale.ticks.size(), c.labels.size());
  // N ticks bound N - 1 intervals: the eight ticks from 0 to 7 give 7 / 7 = 1.
  const double spacing = (scale.high - scale.low) / static_cast<double>(scale.ticks.size() - 1);
  // The tolerance is a share of the spacing, so it is as strict for steps of 5e-10 as for steps of
  // 5e+19. The last round also ties the last tick to the upper limit.
  for (std::size_t k = 0; k < scale.ticks.size(); ++k)
    EXPECT_NEAR(scale.ticks[k], scale.low + static_cast<double>(k) * spacing, spacing * 1e-9) << k;
}

// Without a finite value the scale falls back to 0 to 1, and a single 0.3 is widened by a tenth of
// itself to 0.27 to 0.33. The lambda turns name into part of the test's name, so names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Axis, AxisScales,
    ::testing::Values(
        ScaleCase{"SampleAbscissa", {0, 3.1, 6.2}, {"0", "1", "2", "3", "4", "5", "6", "7"}, 0, 7},
        ScaleCase{"SineRange",
                  {-1, 0.2, 1},
                  {m("1"), m("0.8"), m("0.6"), m("0.4"), m("0.2"), "0", "0.2", "0.4", "0.6", "0.8", "1"},
                  -1,
                  1},
        ScaleCase{"NoValues", {}, {"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"}, 0, 1},
        ScaleCase{"OnlyNotFinite",
                  {NAN, INFINITY, -INFINITY},
                  {"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"},
                  0,
                  1},
        ScaleCase{"NotFiniteLeftOut",
                  {NAN, 1, INFINITY, 3},
                  {"1", "1.2", "1.4", "1.6", "1.8", "2", "2.2", "2.4", "2.6", "2.8", "3"},
                  1,
                  3},
        ScaleCase{"SingleValue", {0.3}, {"0.27", "0.28", "0.29", "0.3", "0.31", "0.32", "0.33"}, 0.27, 0.33},
        ScaleCase{
            "RoundedOut", {0.15, 0.95}, {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"}, 0.1, 1},
        ScaleCase{"RoundingLeavesNoExtraTick", {0.6, 1.8}, {"0.6", "0.8", "1", "1.2", "1.4", "1.6", "1.8"}, 0.6, 1.8},
        ScaleCase{
            "Negative", {-130, -20}, {m("140"), m("120"), m("100"), m("80"), m("60"), m("40"), m("20")}, -140, -20},
        ScaleCase{"Millions",
                  {0, 4e6},
                  {"0", "500000", "1000000", "1500000", "2000000", "2500000", "3000000", "3500000", "4000000"},
                  0,
                  4e6},
        ScaleCase{"Tiny",
                  {1e-9, 5e-9},
                  {"1e" + m("09"), "1.5e" + m("09"), "2e" + m("09"), "2.5e" + m("09"), "3e" + m("09"), "3.5e" + m("09"),
                   "4e" + m("09"), "4.5e" + m("09"), "5e" + m("09")},
                  1e-9,
                  5e-9},
        ScaleCase{"Huge", {0, 3e20}, {"0", "5e+19", "1e+20", "1.5e+20", "2e+20", "2.5e+20", "3e+20"}, 0, 3e20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AxisScale, FewerIntervalsWhenAsked) {
  AxisScale scale = scale_for(std::vector<double>{0, 1}, 2);
  EXPECT_EQ(scale.labels, (std::vector<std::string>{"0", "0.5", "1"}));
}

TEST(AxisScale, LimitsGivenByHandStayAndTicksFallWithin) {
  // Where scale_for moves its limits out to round ticks, scale_within keeps them: 0.5 and 2.5 are
  // no multiples of the 0.2 step, so the ticks run from 0.6 to 2.4 and neither limit carries one.
  AxisScale scale = scale_within({0.5, 2.5});
  EXPECT_EQ(scale.low, 0.5);
  EXPECT_EQ(scale.high, 2.5);
  EXPECT_EQ(scale.labels, (std::vector<std::string>{"0.6", "0.8", "1", "1.2", "1.4", "1.6", "1.8", "2", "2.2", "2.4"}));
}

TEST(AxisScale, LabelsUseATrueMinusAndNeverShowMinusZero) {
  EXPECT_EQ(tick_label(-0.5, 0.5), m("0.5"));
  // Negative zero equals zero but keeps its sign bit, which ordinary number formatting would
  // print.
  EXPECT_EQ(tick_label(-0.0, 0.5), "0");
  EXPECT_EQ(tick_label(-1e-17, 0.1), "0") << "a rounding next to zero";
  EXPECT_EQ(tick_label(-2e-9, 1e-9), m("2e") + m("09")) << "in the exponent too";
}

// Ranges at the edges of double precision and of the double range: the
// limits stay finite, ordered and around the data, the ticks lie within
// them, and no two labels read the same.
TEST(AxisScale, RangesAtTheEdgesStayFiniteOrderedAndLabelledApart) {
  // Each list runs from smallest to largest, because the checks below take front() and back() as
  // the ends of the data.
  const std::vector<std::vector<double>> cases = {
      {1, std::nextafter(1.0, 2.0)},  // one ulp
      {-1, std::nextafter(-1.0, 0.0)},
      {1e300, std::nextafter(1e300, INFINITY)},
      {-DBL_MAX, DBL_MAX},  // the whole double range
      {0, DBL_MAX},
      {-DBL_MAX, -DBL_MAX},
      {1e300, 1.1e300},
      {DBL_MAX},
      {DBL_TRUE_MIN, 2 * DBL_TRUE_MIN},  // subnormal
      {0, DBL_TRUE_MIN},
      {-DBL_MIN, DBL_MIN},
      {5, 5, 5},  // all equal
  };
  for (const std::vector<double>& values : cases) {
    for (int intervals : {10, 3, 1}) {
      AxisScale scale = scale_for(values, intervals);
      // std::to_string writes six decimals, so the one-ulp range reads "1.000000 to 1.000000" and
      // the subnormal ones read as zeros; the printed labels tell more.
      const std::string what =
          std::to_string(values.front()) + " to " + std::to_string(values.back()) + ", " + std::to_string(intervals);
      EXPECT_TRUE(std::isfinite(scale.low) && std::isfinite(scale.high)) << what;
      // Strictly less, even for a single value or equal ones: a scale of no width could not be
      // mapped onto a length.
      EXPECT_LT(scale.low, scale.high) << what;
      EXPECT_LE(scale.low, values.front()) << what;
      EXPECT_GE(scale.high, values.back()) << what;
      ASSERT_EQ(scale.labels.size(), scale.ticks.size()) << what;
      EXPECT_GE(scale.ticks.size(), 2u) << what << ::testing::PrintToString(scale.labels);
      // Allows the closing tick and two intervals more than asked: a request for 1 interval may
      // give up to 4 ticks.
      EXPECT_LE(scale.ticks.size(), static_cast<std::size_t>(intervals) + 3) << what;
      for (std::size_t k = 0; k < scale.ticks.size(); ++k) {
        EXPECT_TRUE(scale.ticks[k] >= scale.low && scale.ticks[k] <= scale.high) << what;
        if (k > 0) {
          EXPECT_LT(scale.ticks[k - 1], scale.ticks[k]) << what;
        }
      }
      // A set drops repeats, so equal sizes mean that the labels all differ. One ulp above 1 this
      // takes many digits, as six would give "1" twice.
      EXPECT_EQ(std::set<std::string>(scale.labels.begin(), scale.labels.end()).size(), scale.labels.size())
          << what << ": " << ::testing::PrintToString(scale.labels);
    }
  }
}

}  // namespace
}  // namespace mexhost::graphics
