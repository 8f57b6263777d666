// Filled shapes: bars, horizontal bars and polygons, checked by the pixels
// they fill and leave, and what their functions refuse.
#include <gtest/gtest.h>

#include <unistd.h>
#include <ostream>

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

// Invokes a host function by name through the MEX calling convention. The pointers in prhs are
// borrowed: args keeps ownership and must outlive the call. The result slot starts null and is
// handed to the returned ArrayPtr, so a function that sets no output gives a null ArrayPtr.
ArrayPtr call(const char* name, const std::vector<ArrayPtr>& args, int nlhs = 1) {
  std::vector<mxArray*> prhs;
  for (const ArrayPtr& a : args) prhs.push_back(a.get());
  mxArray* result = nullptr;
  find_host_function(name)->function(nlhs, &result, static_cast<int>(prhs.size()), prhs.data());
  return ArrayPtr(result);
}

ArrayPtr row(std::vector<double> values) { return doubles({1, values.size()}, values); }

// Scales each channel by 255 and rounds to nearest, so 0.5 gives 127.5 and then 128. The tests
// compare pixels for equality, so this rounding has to agree with the one in the written PNG.
Rgb8 eight_bit(graphics::Rgb c) {
  auto channel = [](double v) { return static_cast<std::uint8_t>(std::lround(v * 255)); };
  return {channel(c.red), channel(c.green), channel(c.blue)};
}

// The pixels of figure 1 at data points of its first axes.
class ShapePixels {
 public:
  // Renders figure 1 as it stands now, so build this after the last drawing call; later changes do
  // not reach the pixels. The process id in the file name keeps test processes running side by
  // side from overwriting each other's image, and the file can go once it has been read into png_.
  ShapePixels() {
    const fs::path file = fs::path(::testing::TempDir()) / ("filled_shapes_" + std::to_string(::getpid()) + ".png");
    graphics::write_figure(first_figure(), file, graphics::FigureFormat::png);
    png_ = read_png(file);
    fs::remove(file);
    // Taken from the same figure and axes as the image, so that data coordinates map onto the
    // pixels just written.
    frame_ = graphics::frame_of(first_figure(), first_axes());
  }
  // The casts drop the fraction, giving the pixel that contains the point. Exact comparisons need
  // points well away from an edge, where antialiasing would blend two colours.
  Rgb8 at(double x, double y) const {
    return png_.at(static_cast<int>(frame_.to_x(x)), static_cast<int>(frame_.to_y(y)));
  }

 private:
  PngImage png_;
  graphics::PlotFrame frame_;
};

constexpr Rgb8 kWhite{255, 255, 255};

// Reads a text property. The ArrayPtr takes over the array that mexGet returns, which is why the
// const has to be cast away. The buffer has room for 31 characters and the terminator.
std::string text_of(double handle, const char* name) {
  ArrayPtr value(const_cast<mxArray*>(mexGet(handle, name)));
  char buffer[32] = {};
  mxGetString(value.get(), buffer, sizeof buffer);
  return buffer;
}

class FilledShapes : public FreshFigures {};

// With no positions given, the four bars stand at x = 1 to 4. The height 1.5 lies inside even the
// shortest bar, which is 2 high, so one loop can probe them all.
TEST_F(FilledShapes, BarsFillFromZeroToEachHeight) {
  ArrayPtr h = call("bar", arg_list(row({3, 5, 2, 4})));
  const graphics::Line& bars = first_axes().lines.at(0);
  const Rgb8 face = eight_bit(graphics::default_line_colors()[0]);
  const ShapePixels pixels;
  for (double x : {1.0, 2.0, 3.0, 4.0}) EXPECT_EQ(pixels.at(x, 1.5), face) << x;
  EXPECT_EQ(pixels.at(2, 4.5), face) << "the tallest bar reaches 5";
  EXPECT_EQ(pixels.at(3, 3), kWhite) << "above a bar";
  // A bar 0.8 wide reaches 0.4 to each side of its position: the first ends at 1.4 and the second
  // starts at 1.6, leaving 1.5 bare.
  EXPECT_EQ(pixels.at(1.5, 1), kWhite) << "between bars 0.8 wide";
  ArrayPtr type(const_cast<mxArray*>(mexGet(bars.handle, "Type")));
  char text[8] = {};
  mxGetString(type.get(), text, sizeof text);
  EXPECT_STREQ(text, "bar");
}

// The data is stored by columns, and each column is a series: the first has heights 1 and 3, the
// second 2 and 4. Within the group at x = 1 the first series is probed left of the centre and the
// second right of it.
TEST_F(FilledShapes, TheSeriesOfAMatrixStandSideBySide) {
  call("bar", arg_list(doubles({2, 2}, {1, 3, 2, 4})));  // rows are groups: [1 2; 3 4]
  ASSERT_EQ(first_axes().lines.size(), 2u);
  const Rgb8 first = eight_bit(graphics::default_line_colors()[0]);
  const Rgb8 second = eight_bit(graphics::default_line_colors()[1]);
  const ShapePixels pixels;
  EXPECT_EQ(pixels.at(0.8, 0.5), first);
  EXPECT_EQ(pixels.at(1.2, 1.5), second);
  EXPECT_EQ(pixels.at(0.8, 1.5), kWhite) << "the first series' bar is 1 high";
  // In the second group the first series reaches only 3, so a fill at 3.5 can come only from the
  // second series, which is 4 high.
  EXPECT_EQ(pixels.at(2.2, 3.5), second);
}

// The three bins have edges 1, 1.67, 2.33 and 3 and hold 1, 2 and 3 values. Bar number bin is
// therefore bin + 1 high: bin + 0.5 falls inside it and bin + 1.5 above it.
TEST_F(FilledShapes, HistDrawsTheCountsAsTouchingBars) {
  call("hist", arg_list(row({1, 2, 2, 3, 3, 3}), doubles({1, 1}, {3})), 0);
  const Rgb8 face = eight_bit(graphics::default_line_colors()[0]);
  const ShapePixels pixels;
  const double width = 2.0 / 3;  // three bins from 1 to 3
  for (int bin = 0; bin < 3; ++bin) {
    const double centre = 1 + width * (bin + 0.5);
    EXPECT_EQ(pixels.at(centre, bin + 0.5), face) << bin;
    EXPECT_EQ(pixels.at(centre, bin + 1.5), kWhite) << bin;
    // Touching: filled a little inside the bin's right edge.
    if (bin < 2) {
      // A bar filling 0.8 of its bin would stop at 0.4 of the width from the centre, so a fill at
      // 0.45 shows that hist uses wider bars than the default of bar.
      EXPECT_EQ(pixels.at(centre + width * 0.45, 0.5), face) << bin;
    }
  }
}

// The curve peaks at 2 over x = 1, so (1, 1) is halfway up the fill. At x = 0.3 the curve is only
// 0.6 high, which leaves 1.5 above it.
TEST_F(FilledShapes, AreaFillsBetweenTheCurveAndZero) {
  call("area", arg_list(row({0, 1, 2}), row({0, 2, 0})));
  const Rgb8 face = eight_bit(graphics::default_line_colors()[0]);
  const ShapePixels pixels;
  EXPECT_EQ(pixels.at(1, 1), face) << "under the peak";
  EXPECT_EQ(pixels.at(0.3, 1.5), kWhite) << "above the rising side";
  EXPECT_EQ(text_of(first_axes().lines.at(0).handle, "Type"), "area");
}

// Each point after the first adds two vertices, one at the old height and one at the new, so three
// points become five vertices.
TEST_F(FilledShapes, StairsStepAtEachPoint) {
  call("stairs", arg_list(row({0, 1, 2}), row({1, 3, 2}), text("r")));
  const graphics::Line& steps = first_axes().lines.at(0);
  EXPECT_EQ(steps.x, (std::vector<double>{0, 1, 1, 2, 2}));
  EXPECT_EQ(steps.y, (std::vector<double>{1, 1, 3, 3, 2}));
  const ShapePixels pixels;
  // The line is thin and antialiased, so its pixel may be a blend of red and white; a minimum
  // coverage is asked for instead of an exact colour.
  EXPECT_GT(coverage(pixels.at(0.5, 1), graphics::Rgb{1, 0, 0}), 0.3) << "level from the first point";
  // A straight line from (0, 1) to (1, 3) would pass through exactly this point.
  EXPECT_EQ(pixels.at(0.5, 2), kWhite) << "no slope from the first point to the second";
}

// Positions run along y and lengths along x. The width 0.5 is a fraction of the spacing of 10, so
// each bar is 5 thick and the first covers y from 7.5 to 12.5, short of 14.
TEST_F(FilledShapes, HorizontalBarsRunAlongX) {
  call("barh", arg_list(row({10, 20}), row({1, 3}), doubles({1, 1}, {0.5}), text("r")));
  const ShapePixels pixels;
  EXPECT_EQ(pixels.at(2.5, 20), (Rgb8{255, 0, 0}));
  EXPECT_EQ(pixels.at(2.5, 10), kWhite) << "the first bar is 1 long";
  EXPECT_EQ(pixels.at(0.5, 14), kWhite) << "half the spacing of 10 wide";
}

// The first triangle is bounded by x + y = 4, so (1, 1) is inside and (2.5, 2.5) outside. The
// second has corners (3, 3), (4, 3) and (4, 4), and holds (3.8, 3.4). One colour is given as a
// letter and the other as three numbers, which covers both forms.
TEST_F(FilledShapes, FillAndPatchFillTheirPolygons) {
  call("fill", arg_list(row({0, 4, 0}), row({0, 0, 4}), text("g")));
  call("patch", arg_list(row({3, 4, 4}), row({3, 3, 4}), row({0, 0, 1})));
  EXPECT_EQ(first_axes().lines.size(), 2u) << "patch adds without hold";
  const ShapePixels pixels;
  EXPECT_EQ(pixels.at(1, 1), (Rgb8{0, 255, 0}));
  EXPECT_EQ(pixels.at(2.5, 2.5), kWhite) << "beyond the triangle's long side";
  EXPECT_EQ(pixels.at(3.8, 3.4), (Rgb8{0, 0, 255}));
}

// The arguments are a function, not ready arrays, because the parameters are set up before any
// test runs; the arrays are then made inside the test, after SetUp has reset the host.
struct RefusalCase {
  const char* name;
  const char* function;
  std::function<std::vector<ArrayPtr>()> args;
  const char* message;
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's name.
std::ostream& operator<<(std::ostream& out, const RefusalCase& c) { return out << c.name; }

// FreshFigures already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FilledShapeRefusals : public FreshFigures, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(FilledShapeRefusals, RaiseAndDrawNothing) {
  const RefusalCase& c = GetParam();
  // Built outside raised, so an error from making the arguments cannot pass for the refusal under
  // test.
  const std::vector<ArrayPtr> args = c.args();
  EXPECT_EQ(raised([&] { call(c.function, args); }), c.message);
  // The order matters: first_figure throws when figure 1 is not open and first_axes when it has no
  // axes, so each test guards the one after it. A refusal may leave a figure or axes behind, but
  // no line.
  EXPECT_TRUE(graphics::open_figures().empty() || first_figure().axes.empty() || first_axes().lines.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilledShapeRefusals,
    ::testing::Values(
        RefusalCase{"PositionsForEveryGroup", "bar",
                    [] {
                      return arg_list(row({1, 2}), row({1, 2, 3}));
                    },
                    "bar takes one position per group of bars; there are 2 for 3."},
        RefusalCase{"WidthAboveZero", "bar",
                    [] {
                      return arg_list(row({1, 2}), doubles({1, 1}, {0}));
                    },
                    "bar takes a bar width above 0."},
        RefusalCase{"ComplexHeights", "barh",
                    [] {
                      // The third list is the imaginary part, so this is the single value 1 + 1i.
                      return arg_list(doubles({1, 1}, {1}, {1}));
                    },
                    "barh: argument 1 must be a real double matrix."},
        RefusalCase{"StairsLengths", "stairs",
                    [] {
                      return arg_list(row({0, 1}), row({0, 1, 2}));
                    },
                    "stairs takes as many ordinates as abscissae; there are 2 and 3."},
        RefusalCase{"AreaMatrix", "area",
                    [] {
                      return arg_list(doubles({2, 2}, {0, 1, 2, 3}));
                    },
                    "area: argument 1 must be a real double vector."},
        RefusalCase{"FillLengths", "fill",
                    [] {
                      return arg_list(row({0, 1}), row({0, 1, 2}), text("r"));
                    },
                    "fill takes as many ordinates as abscissae."},
        RefusalCase{"FillColour", "patch",
                    [] {
                      // The coordinates match in length, so only the colour is at fault. The
                      // message names the property, not the function called.
                      return arg_list(row({0, 1, 1}), row({0, 0, 1}), text("plaid"));
                    },
                    "\"FaceColor\" must be three numbers from 0 to 1 (red, green and blue), or a colour's letter or "
                    "name."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mexhost::testing
