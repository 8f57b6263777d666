// trigcurves and widecurves through the loader: their checks in order, what
// they plot, what they return, and how they refuse a plot that fails them.
#include <gtest/gtest.h>

#include <bit>
#include <ostream>

#include "build_curve_samples.h"
#include "graphics_fixture.h"
#include "mex_host.h"
#include "plugin_call.h"

namespace mexhost::testing {
namespace {

using graphics::open_figures;

// One call and its outcome: module is called with argc inputs and asked for nlhs results, and
// message is the error it must fail with.
struct CheckCase {
  const char* name;
  const char* module;
  int nlhs;
  int argc;
  const char* message;  // null: the call succeeds
};

std::ostream& operator<<(std::ostream& out, const CheckCase& c) { return out << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// beside the one under FreshFigures.
class CurveModuleChecks : public FreshFigures, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CurveModuleChecks, FirstFailingCheckWinsAndNothingIsPlotted) {
  const CheckCase& c = GetParam();
  ArrayPtr argument = matrix({{1}});
  // One 1-by-1 matrix fills all the slots, since these cases vary only the number of arguments.
  // args borrows the pointer and argument owns the array, so argument has to outlive the call.
  std::vector<const mxArray*> args(static_cast<std::size_t>(c.argc), argument.get());
  CallOutcome outcome = call_plugin(c.module, c.nlhs, args);
  if (c.message != nullptr) {
    EXPECT_TRUE(failed_with(outcome, c.message));
    // A refused call leaves no figure behind, so the checks must come before plot is called.
    EXPECT_TRUE(open_figures().empty());
    return;
  }
  ASSERT_TRUE(succeeded(outcome));
  EXPECT_EQ(outcome.console, "");
  // Fatal checks on the counts come first, because the code below reaches into the first axes and
  // indexes both lines.
  ASSERT_EQ(open_figures().size(), 1u);
  const graphics::Axes& axes = first_axes();
  ASSERT_EQ(axes.lines.size(), 2u);
  // The std::string makes this compare text; == on two const char* would compare addresses.
  if (std::string(c.module) == "widecurves") {
    EXPECT_TRUE(outcome.results.empty()) << "the plot's handles are not handed back";
    return;
  }
  // trigcurves answers with plot's column of line handles, asked for or not.
  ASSERT_EQ(outcome.results.size(), 1u);
  // One row for each line, in the order the axes hold them. This is expected for nlhs 0 too, as a
  // MEX function may fill plhs[0] even when no result is asked for.
  EXPECT_EQ(dims_of(outcome.results[0].get()), (Dims{2, 1}));
  EXPECT_EQ(real_of(outcome.results[0].get()), (std::vector<double>{axes.lines[0].handle, axes.lines[1].handle}));
}

// TrigArgumentsAndTooManyResults and WideArgumentAndResult break both rules at once and expect the
// message about inputs, which pins the input count as the first check. TrigArgumentAndResult
// breaks only one, since trigcurves may return one result.
INSTANTIATE_TEST_SUITE_P(
    Curves, CurveModuleChecks,
    ::testing::Values(CheckCase{"TrigNoResult", "trigcurves", 0, 0, nullptr},
                      CheckCase{"TrigOneResult", "trigcurves", 1, 0, nullptr},
                      CheckCase{"TrigTwoResults", "trigcurves", 2, 0, "Too many output arguments!"},
                      CheckCase{"TrigArgument", "trigcurves", 0, 1, "Wrong number of input arguments!"},
                      CheckCase{"TrigArgumentAndResult", "trigcurves", 1, 1, "Wrong number of input arguments!"},
                      CheckCase{"TrigArgumentsAndTooManyResults", "trigcurves", 2, 2,
                                "Wrong number of input arguments!"},
                      CheckCase{"WideNoResult", "widecurves", 0, 0, nullptr},
                      CheckCase{"WideOneResult", "widecurves", 1, 0, "Too many output arguments!"},
                      CheckCase{"WideArgument", "widecurves", 0, 1, "Wrong number of input arguments!"},
                      CheckCase{"WideArgumentAndResult", "widecurves", 1, 1, "Wrong number of input arguments!"}),
    [](const auto& info) { return std::string(info.param.name); });

// Comparing bits is stricter than comparing doubles: 0.0 and -0.0 are equal as values but differ
// here.
std::vector<std::uint64_t> bits_of(const std::vector<double>& values) {
  std::vector<std::uint64_t> bits;
  for (double v : values) bits.push_back(std::bit_cast<std::uint64_t>(v));
  return bits;
}

// The module to call and the widths its two lines must end up with, in drawing order.
struct PlotCase {
  const char* module;
  double first_width, second_width;
};

std::ostream& operator<<(std::ostream& out, const PlotCase& c) { return out << c.module; }

class CurvePlots : public FreshFigures, public ::testing::WithParamInterface<PlotCase> {};

TEST_P(CurvePlots, DrawTheSampleTableAsTwoLines) {
  const PlotCase& c = GetParam();
  ASSERT_TRUE(succeeded(call_plugin(c.module, 0)));
  // The expected points come from calling the table builder directly, so this test checks that the
  // plot carries the table unchanged, not that the table itself is right.
  std::array<mxArray*, 2> table = build_curve_samples();
  // Ownership passes to ArrayPtr at once, so both arrays are freed even when a fatal check below
  // leaves the test early.
  ArrayPtr abscissa(table[0]), ordinates(table[1]);
  const std::vector<double> t = real_of(abscissa.get()), y = real_of(ordinates.get());
  std::vector<double> sine, cosine;
  for (std::size_t i = 0; i < t.size(); ++i) {
    // The ordinates have two rows stored column by column, so each sample is a sine followed by
    // its cosine: sample 3 sits at y[6] and y[7].
    sine.push_back(y[2 * i]);
    cosine.push_back(y[2 * i + 1]);
  }

  const auto& lines = first_axes().lines;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(bits_of(lines[0].x), bits_of(t));
  EXPECT_EQ(bits_of(lines[1].x), bits_of(t));
  EXPECT_EQ(bits_of(lines[0].y), bits_of(sine));
  EXPECT_EQ(bits_of(lines[1].y), bits_of(cosine));
  EXPECT_EQ(lines[0].width, c.first_width);
  EXPECT_EQ(lines[1].width, c.second_width);
  EXPECT_NE(lines[0].color, lines[1].color);
}

// Four lines, a second figure, or a first width other than the one a single call gives would show
// that something of the first plot leaked into the second.
TEST_P(CurvePlots, EachCallReplacesTheLinesOfTheLastOne) {
  const PlotCase& c = GetParam();
  ASSERT_TRUE(succeeded(call_plugin(c.module, 0)));
  ASSERT_TRUE(succeeded(call_plugin(c.module, 0)));
  EXPECT_EQ(open_figures().size(), 1u);
  ASSERT_EQ(first_axes().lines.size(), 2u);
  EXPECT_EQ(first_axes().lines[0].width, c.first_width) << "a new line starts from the default width";
}

INSTANTIATE_TEST_SUITE_P(Curves, CurvePlots,
                         ::testing::Values(PlotCase{"trigcurves", 0.5, 0.5}, PlotCase{"widecurves", 5.0, 0.5}),
                         [](const auto& info) { return std::string(info.param.module); });

// Puts a stand-in for plot in place while it lives.
class PlotStandIn {
 public:
  explicit PlotStandIn(HostFunction stand_in) : real_(*find_host_function("plot")) {
    register_host_function({"plot", stand_in, 1, ""});
  }
  PlotStandIn(const PlotStandIn&) = delete;
  PlotStandIn& operator=(const PlotStandIn&) = delete;
  // Runs even when a fatal check ends the test early, so later tests in the same process get the
  // real plot again.
  ~PlotStandIn() { register_host_function(real_); }

 private:
  // Kept by value, so it does not depend on the registered entry that the constructor replaces.
  HostFunctionEntry real_;
};

// A numeric column of the right type with no element, so there is no handle to read.
void no_lines(int, mxArray* plhs[], int, mxArray*[]) { plhs[0] = mxCreateDoubleMatrix_730(0, 1, mxREAL); }
// One character: not empty, so a check of the element count alone would let it through, and only
// its type gives it away.
void text_result(int, mxArray* plhs[], int, mxArray*[]) { plhs[0] = mxCreateString("7"); }
// Right in type and shape, but -7 is no line's handle, so it gets past what stops the other two
// and fails only when the line's width is read.
void unknown_line(int, mxArray* plhs[], int, mxArray*[]) {
  plhs[0] = mxCreateDoubleMatrix_730(1, 1, mxREAL);
  *mxGetPr(plhs[0]) = -7;
}

struct StandInCase {
  const char* name;
  HostFunction plot;
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const StandInCase& c) { return out << c.name; }

class WidecurvesRefusals : public FreshFigures, public ::testing::WithParamInterface<StandInCase> {};

TEST_P(WidecurvesRefusals, APlotWithoutAUsableLineIsRefused) {
  PlotStandIn stand_in(GetParam().plot);
  EXPECT_TRUE(failed_with(call_plugin("widecurves", 0), GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(Curves, WidecurvesRefusals,
                         ::testing::Values(StandInCase{"NoLines", no_lines, "Plot returned no line handles!"},
                                           StandInCase{"TextResult", text_result, "Plot returned no line handles!"},
                                           StandInCase{"UnknownLine", unknown_line, "Line width could not be read!"}),
                         [](const auto& info) { return std::string(info.param.name); });

class Trigcurves : public FreshFigures {};

// trigcurves passes on plot's answer without looking at it: the same -7 that makes widecurves fail
// comes back as its result.
TEST_F(Trigcurves, HandsBackWhatPlotGives) {
  PlotStandIn stand_in(unknown_line);
  CallOutcome outcome = call_plugin("trigcurves", 1);
  ASSERT_TRUE(succeeded(outcome));
  EXPECT_EQ(real_of(outcome.results.at(0).get()), std::vector<double>{-7});
}

}  // namespace
}  // namespace mexhost::testing
