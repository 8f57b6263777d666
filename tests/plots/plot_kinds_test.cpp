// The host functions that plot apart from plot: the log-axis plots, line and
// scatter, checked by what the drawn figure shows.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <fstream>
#include <sstream>

#include "arrays.h"
#include "figure_export.h"
#include "graphics_fixture.h"
#include "mex.h"
#include "mex_host.h"
#include "plot_frame.h"
#include "png_image.h"

namespace mexhost::testing {
namespace {

namespace fs = std::filesystem;

// Calls a host function by name outside any call, so its result is ours.
ArrayPtr call(const char* name, const std::vector<ArrayPtr>& args, int nlhs = 1) {
  // Borrows the arrays from args, which keeps owning them and must outlive the call.
  std::vector<mxArray*> prhs;
  for (const ArrayPtr& a : args) prhs.push_back(a.get());
  mxArray* result = nullptr;
  find_host_function(name)->function(nlhs, &result, static_cast<int>(prhs.size()), prhs.data());
  return ArrayPtr(result);
}

// Reads a text property through the plug-in interface. The buffer holds 63 characters and the
// terminator, which is plenty for the short values compared here, such as "linear" or "MMMM". It
// is zeroed first, so it is a valid empty string before anything is copied in.
std::string text_property(double handle, const char* name) {
  ArrayPtr value(const_cast<mxArray*>(mexGet(handle, name)));
  char buffer[64] = {};
  mxGetString(value.get(), buffer, sizeof buffer);
  return buffer;
}

// The figure drawn at one pixel per point.
PngImage drawn(const graphics::Figure& figure) {
  // The process number keeps test processes that run at the same time and share a temporary
  // directory from overwriting each other's picture.
  const fs::path file = fs::path(::testing::TempDir()) / ("plot_kinds_" + std::to_string(::getpid()) + ".png");
  graphics::write_figure(figure, file, graphics::FigureFormat::png);
  PngImage png = read_png(file);
  // The pixels are already copied into memory, so the file is no longer needed.
  fs::remove(file);
  return png;
}

// How much the line's colour covers the pixel at data point (x, y).
double covered_at(const PngImage& png, const graphics::PlotFrame& frame, double x, double y, graphics::Rgb color) {
  // Goes from data units to scale units, where a log axis holds exponents, and from there to the
  // picture. At one pixel per point the frame's coordinates are pixel coordinates, and cutting off
  // the fraction names the pixel that contains the point.
  const int px = static_cast<int>(frame.to_x(frame.scaled_x(x))), py = static_cast<int>(frame.to_y(frame.scaled_y(y)));
  return coverage(png.at(px, py), color);
}

// Which of the two axes a function makes logarithmic; the other one must stay linear.
struct LogCase {
  const char* function;
  bool x_log, y_log;
};

std::ostream& operator<<(std::ostream& out, const LogCase& c) { return out << c.function; }

class LogAxes : public FreshFigures, public ::testing::WithParamInterface<LogCase> {};

// Checks the scale in three ways: the property a plug-in reads, the frame's ticks and labels, and
// the pixels of the drawn curve.
TEST_P(LogAxes, SpaceThePowersOfTenEvenlyAndLabelThem) {
  const LogCase& c = GetParam();
  // The line is 3 points wide, so a pixel on its path is well covered even when the path runs near
  // the pixel's edge.
  call(c.function, arg_list(doubles({1, 3}, {1, 10, 100}), doubles({1, 3}, {100, 1000, 1e4}), text("LineWidth"),
                            doubles({1, 1}, {3})));
  const graphics::Axes& axes = first_axes();
  EXPECT_EQ(text_property(axes.handle, "XScale"), c.x_log ? "log" : "linear");
  EXPECT_EQ(text_property(axes.handle, "YScale"), c.y_log ? "log" : "linear");

  const graphics::PlotFrame frame = graphics::frame_of(first_figure(), first_axes());
  if (c.x_log) {
    // Ticks on a log axis are exponents, so data from 1 to 100 give 0, 1 and 2, while the labels
    // spell out the powers with superscript digits.
    EXPECT_EQ(frame.x.ticks, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(frame.x.labels, (std::vector<std::string>{"10\u2070", "10\u00b9", "10\u00b2"}));
  }
  if (c.y_log) {
    // The ordinates run from 100 to 10000, which are the exponents 2 and 4.
    EXPECT_EQ(frame.y.low, 2);
    EXPECT_EQ(frame.y.high, 4);
    EXPECT_EQ(frame.y.labels.front(), "10\u00b2");
  }
  // Each point, the middle one too, lies where its scale puts it.
  const PngImage png = drawn(first_figure());
  const graphics::Rgb color = axes.lines.at(0).color;
  EXPECT_GE(covered_at(png, frame, 10, 1000, color), 0.5);
  // Half-way along the drawn segment from (1, 100) to (10, 1000), in scale units.
  const double mid_x = frame.data_x((frame.scaled_x(1) + frame.scaled_x(10)) / 2);
  // On a log axis the middle of 100 and 1000 is 10 to the power 2.5, about 316; on a linear one it
  // is 550. The value goes back to data units because covered_at applies the scale again. A
  // segment that was bent or placed by the wrong scale would miss this pixel.
  const double mid_y = frame.data_y((frame.scaled_y(100) + frame.scaled_y(1000)) / 2);
  EXPECT_GE(covered_at(png, frame, mid_x, mid_y, color), 0.5);

  ArrayPtr limits(const_cast<mxArray*>(mexGet(axes.handle, c.y_log ? "YLim" : "XLim")));
  // The last element is the upper limit. It must read 10000 or 100, not the exponent 4 or 2 that
  // the frame works with.
  EXPECT_EQ(real_of(limits.get()).back(), c.y_log ? 1e4 : 100) << "limits are given in data units";
}

INSTANTIATE_TEST_SUITE_P(Functions, LogAxes,
                         ::testing::Values(LogCase{"semilogx", true, false}, LogCase{"semilogy", false, true},
                                           LogCase{"loglog", true, true}),
                         [](const auto& info) { return std::string(info.param.function); });

class PlotKinds : public FreshFigures {};

TEST_F(PlotKinds, ValuesThatAreNotPositiveAreLeftOffALogAxis) {
  // The abscissae -5 and 0 have no logarithm. The positive ones, 1 and 100, have the exponents 0
  // and 2, and these must be the limits.
  call("loglog", arg_list(doubles({1, 4}, {-5, 0, 1, 100}), doubles({1, 4}, {1, 1, 1, 10})));
  const graphics::PlotFrame frame = graphics::frame_of(first_figure(), first_axes());
  EXPECT_EQ(frame.x.low, 0) << "the axis starts at the least positive value's power";
  EXPECT_EQ(frame.x.high, 2);
}

TEST_F(PlotKinds, LimitsSetByHandOnALogAxisStay) {
  call("semilogy", arg_list(doubles({1, 2}, {1, 2}), doubles({1, 2}, {1, 50})));
  // The temporary array lives until the end of this statement, so it is there for the whole of
  // mexSet. The limits are given in data units: 0.1 and 1000 become the exponents -1 and 3 below.
  mexSet(first_axes().handle, "YLim", doubles({1, 2}, {0.1, 1000}).get());
  const graphics::PlotFrame frame = graphics::frame_of(first_figure(), first_axes());
  // Compared with a small tolerance, since 0.1 has no exact binary form and its logarithm may be
  // off in the last digit.
  EXPECT_DOUBLE_EQ(frame.y.low, -1);
  EXPECT_DOUBLE_EQ(frame.y.high, 3);
  // One tick per power from -1 to 3, ends included, makes five.
  EXPECT_EQ(frame.y.ticks.size(), 5u);
}

TEST_F(PlotKinds, HoldKeepsALogScaleForTheNextPlot) {
  call("semilogx", arg_list(doubles({1, 2}, {1, 100}), doubles({1, 2}, {0, 1})));
  call("hold", arg_list(text("on")), 0);
  // With hold on, plot adds to the axes that semilogx left and must not reset their scale.
  call("plot", arg_list(doubles({1, 2}, {1, 10}), doubles({1, 2}, {1, 0})));
  EXPECT_TRUE(first_axes().x_log);
  call("hold", arg_list(text("off")), 0);
  // The same call once hold is off replaces the contents, and the log scale goes with them.
  call("plot", arg_list(doubles({1, 2}, {1, 10}), doubles({1, 2}, {1, 0})));
  EXPECT_FALSE(first_axes().x_log) << "a new plot starts linear axes";
}

TEST_F(PlotKinds, LineAddsToTheAxesWhateverHoldSays) {
  call("plot", arg_list(doubles({1, 2}, {0, 1}), doubles({1, 2}, {0, 1})));
  // Hold was never turned on here, so a second plot would replace the first line where line adds
  // to it.
  ArrayPtr h =
      call("line", arg_list(doubles({1, 2}, {0, 1}), doubles({1, 2}, {1, 0}), text("LineWidth"), doubles({1, 1}, {3})));
  ASSERT_EQ(first_axes().lines.size(), 2u);
  const graphics::Line& added = first_axes().lines[1];
  EXPECT_EQ(added.handle, real_of(h.get()).at(0));
  EXPECT_EQ(added.width, 3);
  EXPECT_EQ(added.color, graphics::default_line_colors()[1]) << "the next colour in turn";
  const graphics::PlotFrame frame = graphics::frame_of(first_figure(), first_axes());
  // The added line falls from (0, 1) to (1, 0) and passes through (0.25, 0.75). The first line is
  // at 0.25 there, so it cannot be what covers the pixel.
  EXPECT_GE(covered_at(drawn(first_figure()), frame, 0.25, 0.75, added.color), 0.5);
}

TEST_F(PlotKinds, ScatterDrawsMarkersOfTheAreaAndNoLine) {
  // The third argument is an area in square points, and the marker size is its square root: 100
  // gives 10.
  ArrayPtr h = call("scatter", arg_list(doubles({1, 3}, {0, 1, 2}), doubles({1, 3}, {0, 2, 0}), doubles({1, 1}, {100}),
                                        text("r"), text("filled")));
  const graphics::Line& points = first_axes().lines.at(0);
  // Scatter points are kept as an ordinary line object whose style is "none", so the markers are
  // all that is drawn of it.
  EXPECT_EQ(points.style, "none");
  EXPECT_EQ(points.marker, "o");
  EXPECT_DOUBLE_EQ(points.marker_size, 10);
  EXPECT_EQ(text_property(points.handle, "LineStyle"), "none");

  const PngImage png = drawn(first_figure());
  const graphics::PlotFrame frame = graphics::frame_of(first_figure(), first_axes());
  const graphics::Rgb red{1, 0, 0};
  EXPECT_GE(covered_at(png, frame, 1, 2, red), 0.9) << "a filled marker's centre";
  // The point (0.5, 1) is half-way between the markers at (0, 0) and (1, 2), where a joining line
  // would have to pass.
  EXPECT_EQ(covered_at(png, frame, 0.5, 1, red), 0) << "no line joins the points";
}

TEST_F(PlotKinds, ScatterMarkersAreHollowUnlessFilled) {
  // An area of 400 makes the marker 20 points across, so its outline stays well clear of the
  // centre pixel tested below.
  call("scatter", arg_list(doubles({1, 2}, {0, 1}), doubles({1, 2}, {0, 1}), doubles({1, 1}, {400})));
  const graphics::Line& points = first_axes().lines.at(0);
  // An unset face colour is what marks a marker as hollow.
  EXPECT_FALSE(points.marker_face.has_value());
  const graphics::PlotFrame frame = graphics::frame_of(first_figure(), first_axes());
  EXPECT_EQ(covered_at(drawn(first_figure()), frame, 1, 1, points.color), 0);
}

TEST_F(PlotKinds, TextShowsItsWordsAtItsPointAndNotInTheLimits) {
  // Fixes the limits at 0 to 1 by its data, so any change to them could come just from the texts.
  call("plot", arg_list(doubles({1, 2}, {0, 1}), doubles({1, 2}, {0, 1})));
  ArrayPtr h = call("text", arg_list(doubles({1, 1}, {0.2}), doubles({1, 1}, {0.7}), text("MMMM"), text("Color"),
                                     text("r"), text("FontSize"), doubles({1, 1}, {20})));
  // Far outside the plotted data; if texts counted towards the limits, the upper end would have to
  // reach 50.
  call("text", arg_list(doubles({1, 1}, {50}), doubles({1, 1}, {50}), text("far")));
  const graphics::Axes& axes = first_axes();
  ASSERT_EQ(axes.texts.size(), 2u);
  EXPECT_EQ(axes.lines.size(), 1u) << "a text is no line of the legend";
  EXPECT_EQ(text_property(real_of(h.get()).at(0), "Type"), "text");
  EXPECT_EQ(text_property(real_of(h.get()).at(0), "String"), "MMMM");
  const graphics::PlotFrame frame = graphics::frame_of(first_figure(), axes);
  EXPECT_EQ(frame.x.high, 1) << "the limits leave texts out";

  // Red ink just right of the point, none left of it.
  const PngImage png = drawn(first_figure());
  const int x = static_cast<int>(frame.to_x(0.2)), y = static_cast<int>(frame.to_y(0.7));
  std::size_t right = 0, left = 0;
  // Looks at 17 rows and 60 columns on either side of the point. Pixels must be pure red, so the
  // blended edges of letters are not counted. Red on the right and none on the left shows that the
  // text begins at its point and is not centred on it. Columns beyond the picture's edge read as
  // white and add nothing.
  for (int dy = -8; dy <= 8; ++dy)
    for (int dx = 1; dx <= 60; ++dx) {
      right += png.at(x + dx, y + dy) == Rgb8{255, 0, 0} ? 1 : 0;
      left += png.at(x - dx, y + dy) == Rgb8{255, 0, 0} ? 1 : 0;
    }
  EXPECT_GT(right, 50u);
  EXPECT_EQ(left, 0u);
}

TEST_F(PlotKinds, SvgTextsKeepTheirColour) {
  // No plot comes first, so text has to open the figure and axes itself. The colour is given as
  // three numbers from 0 to 1, and 0, 0, 1 must come out as #0000ff.
  call("text", arg_list(doubles({1, 1}, {0.5}), doubles({1, 1}, {0.5}), text("blue words"), text("Color"),
                        doubles({1, 3}, {0, 0, 1})));
  const fs::path file = fs::path(::testing::TempDir()) / ("plot_kinds_" + std::to_string(::getpid()) + ".svg");
  graphics::write_figure(first_figure(), file, graphics::FigureFormat::svg);
  std::ifstream in(file);
  std::stringstream svg;
  svg << in.rdbuf();
  fs::remove(file);
  // The reference keeps the temporary string alive to the end of the test, so the positions found
  // in it stay meaningful.
  const std::string& document = svg.str();
  // Finds the end of the opening tag that stands right before the words. Searching backwards from
  // there for its start cuts out the attributes of this one element, so a blue fill elsewhere in
  // the document cannot satisfy the check.
  const std::size_t words = document.find(">blue words</text>");
  ASSERT_NE(words, std::string::npos);
  const std::size_t start = document.rfind("<text", words);
  EXPECT_NE(document.substr(start, words - start).find("fill=\"#0000ff\""), std::string::npos);
}

TEST_F(PlotKinds, ErrorbarDrawsABarOverEachErrorAndKeepsItOutOfTheLegend) {
  // The errors below are 0.5 for every point and the errors above are given one by one. The bar at
  // 2 therefore runs from 1.5 to 2.75, and the one at 3 from 0.5 to 1.25.
  ArrayPtr h = call("errorbar", arg_list(doubles({1, 3}, {1, 2, 3}), doubles({1, 3}, {1, 2, 1}), doubles({1, 1}, {0.5}),
                                         doubles({1, 3}, {0.25, 0.75, 0.25}), text("r")));
  const graphics::Axes& axes = first_axes();
  // The curve is one line and the bars of all three points together are the second.
  ASSERT_EQ(axes.lines.size(), 2u);
  EXPECT_EQ(axes.lines[0].handle, real_of(h.get()).at(0)) << "the handle is the curve's";
  EXPECT_FALSE(axes.lines[1].in_legend);
  EXPECT_EQ(axes.lines[1].color, (graphics::Rgb{1, 0, 0})) << "the bars take the curve's colour";
  // One name is given for two line objects. It must go to the curve, because the bars are kept out
  // of the legend.
  call("legend", arg_list(text("measured")));
  EXPECT_EQ(axes.lines[0].display_name, "measured");

  const graphics::PlotFrame frame = graphics::frame_of(first_figure(), axes);
  EXPECT_EQ(frame.y.high, 3) << "the limits hold the bars: 2 + 0.75";
  const PngImage png = drawn(first_figure());
  const graphics::Rgb red{1, 0, 0};
  // The curve has its peak of 2 at this abscissa, so red at 1.6 or 2.7 can come just from the bar.
  // The low threshold accepts a thin bar that covers part of its pixel.
  EXPECT_GT(covered_at(png, frame, 2, 1.6, red), 0.3) << "below the point, within its error";
  EXPECT_GT(covered_at(png, frame, 2, 2.7, red), 0.3) << "above it";
  EXPECT_EQ(covered_at(png, frame, 3, 0.3, red), 0) << "past the third point's lower error";
}

// Like the cases above, but with the function to call, and with the arguments made by a callable
// so that every run gets fresh arrays.
struct RefusalCase {
  const char* name;
  const char* function;
  std::function<std::vector<ArrayPtr>()> args;
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) { return out << c.name; }

class PlotKindRefusals : public FreshFigures, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PlotKindRefusals, RaiseAndDrawNothing) {
  const RefusalCase& c = GetParam();
  const std::vector<ArrayPtr> args = c.args();
  EXPECT_EQ(raised([&] { call(c.function, args); }), c.message);
  // A refused call may leave a figure or empty axes behind, but nothing drawn in them. The order
  // matters: each test on the left makes sure that what the next one looks into exists.
  EXPECT_TRUE(graphics::open_figures().empty() || first_figure().axes.empty() ||
              (first_axes().lines.empty() && first_axes().texts.empty()));
}

// The cases also pin down which complaint comes first. "LineOfAMatrix" has 4 values against 2, yet
// the message is about the shape of argument 1 and not the count. In "ScatterUnknownOption" the
// word 'hollow' is no known option, so it is taken for a property name that lacks its value.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlotKindRefusals,
    ::testing::Values(
        RefusalCase{"LineOfUnequalLengths", "line",
                    [] {
                      return arg_list(doubles({1, 2}, {0, 1}), doubles({1, 3}, {0, 1, 2}));
                    },
                    "line takes as many ordinates as abscissae; there are 2 and 3."},
        RefusalCase{"LineOfAMatrix", "line",
                    [] {
                      return arg_list(doubles({2, 2}, {0, 1, 2, 3}), doubles({1, 2}, {0, 1}));
                    },
                    "line: argument 1 must be a real double vector."},
        RefusalCase{"ScatterAreaPerPoint", "scatter",
                    [] {
                      return arg_list(doubles({1, 2}, {0, 1}), doubles({1, 2}, {0, 1}), doubles({1, 2}, {4, 9}));
                    },
                    "scatter takes one marker area for all points, a positive number of square points."},
        RefusalCase{"ScatterUnknownOption", "scatter",
                    [] {
                      return arg_list(doubles({1, 2}, {0, 1}), doubles({1, 2}, {0, 1}), text("hollow"));
                    },
                    "scatter takes property names each followed by its value; argument 3 has none."},
        RefusalCase{"TextNeedsAPoint", "text",
                    [] {
                      return arg_list(doubles({1, 2}, {0, 1}), doubles({1, 1}, {0}), text("a"));
                    },
                    "text takes the point as two finite numbers, then the words."},
        RefusalCase{"TextTooLarge", "text",
                    [] {
                      return arg_list(doubles({1, 1}, {0}), doubles({1, 1}, {0}), text("a"), text("FontSize"),
                                      doubles({1, 1}, {900}));
                    },
                    "\"FontSize\" must be one positive number of points, at most 500."},
        RefusalCase{"ErrorsForEveryValue", "errorbar",
                    [] {
                      return arg_list(doubles({1, 3}, {1, 2, 3}), doubles({1, 3}, {1, 2, 1}), doubles({1, 2}, {1, 2}));
                    },
                    "errorbar takes one error per value, or one for all, as real doubles."},
        RefusalCase{
            "ScatterBadFace", "scatter",
            [] {
              return arg_list(doubles({1, 2}, {0, 1}), doubles({1, 2}, {0, 1}), text("MarkerFaceColor"), text("plaid"));
            },
            "\"MarkerFaceColor\" must be three numbers from 0 to 1 (red, green and blue), or a colour's "
            "letter or name."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mexhost::testing
