// What figures look like once written, read back from the PNG: lines stay in
// the axes box, tick labels never overlap at any data range, annotations
// show where they belong, line specifications show their colour and dashes,
// and the extremes of data and widths draw without overflow. The SVG keeps
// its text as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>

#include <unistd.h>

#include "figure_export.h"
#include "graphics_fixture.h"
#include "line_spec.h"
#include "plot_frame.h"
#include "png_image.h"

namespace mexhost::testing {
namespace {

namespace fs = std::filesystem;
using graphics::Limits;

// All three channels must be low, so black and dark grey count as ink while a bright colour does
// not: pure red has a red channel of 255.
bool dark(Rgb8 p) { return p.red < 110 && p.green < 110 && p.blue < 110; }

// Tests set up figure 1 through line_of, call render to write it and read it back, then measure
// png with frame as the map from data to position. Each render overwrites png, frame and svg, so
// whatever has to be compared across two renders must be copied first.
class FigureDrawing : public FreshFigures {
 protected:
  void SetUp() override {
    FreshFigures::SetUp();
    // Named after the test and the process; a parameterised test's name has a '/'.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A '/' left in the name would act as a path separator and nest the folder inside another one.
    std::replace(test.begin(), test.end(), '/', '_');
    dir = fs::path(::testing::TempDir()) / ("figure_drawing_" + test + "_" + std::to_string(::getpid()));
    // Process ids are reused, so a folder of the same name may be left from an earlier run, with
    // old pictures in it.
    fs::remove_all(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    FreshFigures::TearDown();
  }

  // One line of the points given, in figure 1.
  graphics::Line& line_of(std::vector<double> x, std::vector<double> y) {
    // A single column of ordinates makes a single line. The reference returned points into the
    // axes' own list, so changes made through it show at the next render, but it must not be used
    // after another call has replaced the lines.
    graphics::replace_current_lines(x, {y});
    return graphics::current_axes().lines.back();
  }

  // frame is in points, which equal pixels only at the default 72 dots per inch; at another
  // resolution the caller has to scale it. It is taken from the live figure, so it fits the
  // pictures only until the figure is changed again.
  void render(double resolution = 72) {
    graphics::write_figures(dir, {resolution});
    png = read_png(dir / "figure1.png");
    frame = graphics::frame_of(first_figure(), first_axes());
    std::ifstream file(dir / "figure1.svg");
    std::stringstream text;
    text << file.rdbuf();
    svg = text.str();
  }

  // Pixels of the colour, counted inside and outside the axes box.
  std::pair<int, int> colored_inside_and_outside(graphics::Rgb color) const {
    int inside = 0, outside = 0;
    for (int y = 0; y < png.height; ++y)
      for (int x = 0; x < png.width; ++x) {
        // Faint pixels are skipped, so the soft fringe of an antialiased edge does not count as
        // colour.
        if (coverage(png.at(x, y), color) < 0.3) continue;
        // One pixel of slack on each side, because the box's edges may fall between whole pixels.
        const bool in = x >= frame.left - 1 && x <= frame.right() + 1 && y >= frame.top - 1 && y <= frame.bottom() + 1;
        (in ? inside : outside) += 1;
      }
    return {inside, outside};
  }

  // Both ends are included, so ink_in(x, x, top, bottom) examines a single column.
  int ink_in(int x0, int x1, int y0, int y1) const {
    int count = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) count += dark(png.at(x, y)) ? 1 : 0;
    return count;
  }

  fs::path dir;
  PngImage png;
  graphics::PlotFrame frame;
  std::string svg;
};

TEST_F(FigureDrawing, AWideLineThroughAndBeyondTheLimitsStaysInsideTheBox) {
  // All five points lie outside the box and only the stretches between them cross it, so the line
  // must be cut at the limits and not dropped point by point.
  graphics::Line& line = line_of({-10, 0.5, 10, 0.5, -10}, {-10, 1.2, 0.5, -0.2, 10});
  line.width = 20;
  graphics::current_axes().x_limits = Limits{0, 1};
  graphics::current_axes().y_limits = Limits{0, 1};
  render();
  auto [inside, outside] = colored_inside_and_outside(line.color);
  // Guards against an empty picture, which would pass the check for colour outside.
  EXPECT_GT(inside, 1000);
  EXPECT_EQ(outside, 0);
}

TEST_F(FigureDrawing, MarkersAtTheLimitsShowWholeAndThoseBeyondNotAtAll) {
  // Two markers are centred on corners of the box and the third a little past the right limit.
  // Whether a marker shows depends on its centre: those on the limits are drawn whole, not cut at
  // the box.
  graphics::Line& line = line_of({0, 1, 1.03}, {0, 1, 0.5});
  line.style = "none";
  line.marker = "s";
  line.marker_size = 10;
  graphics::current_axes().x_limits = Limits{0, 1};
  graphics::current_axes().y_limits = Limits{0, 1};
  render();
  const auto [inside, outside] = colored_inside_and_outside(line.color);
  EXPECT_GT(inside, 0);
  EXPECT_GT(outside, 0) << "the markers on the corners show their outer parts too";
  // to_x also maps values beyond the limits, so this is where the third marker would have been.
  // The window of 6 pixels each way covers a square of size 10, which reaches 5 from its centre.
  const int beyond_x = static_cast<int>(frame.to_x(1.03)), beyond_y = static_cast<int>(frame.to_y(0.5));
  int beyond = 0;
  for (int dy = -6; dy <= 6; ++dy)
    for (int dx = -6; dx <= 6; ++dx) beyond += coverage(png.at(beyond_x + dx, beyond_y + dy), line.color) > 0.3;
  EXPECT_EQ(beyond, 0) << "the marker beyond the limits is not drawn";
}

struct RangeCase {
  const char* name;
  std::vector<double> x, y;
};

std::ostream& operator<<(std::ostream& out, const RangeCase& c) { return out << c.name; }

class TickLabels : public FigureDrawing, public ::testing::WithParamInterface<RangeCase> {};

// Between neighbouring labels there is a gap of blank pixels, and every
// label's ink lies in the figure.
TEST_P(TickLabels, NeverOverlapAndStayInTheFigure) {
  const RangeCase& c = GetParam();
  line_of(c.x, c.y);
  // The steady clock cannot jump when the system time is changed.
  const auto started = std::chrono::steady_clock::now();
  render();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << "nothing hangs";
  // Limits near the ends of the double range can turn a careless layout into infinity or NaN. The
  // minimum width also makes sure that long labels do not squeeze the box away.
  EXPECT_TRUE(std::isfinite(frame.left) && std::isfinite(frame.width) && frame.width > 100);
  EXPECT_GE(frame.left, 0);
  EXPECT_LE(frame.right(), png.width);

  // The strip holding the x labels, begun 3 pixels below the box so that its bottom edge is not
  // taken for ink.
  const int band_top = static_cast<int>(frame.bottom()) + 3, band_bottom = band_top + 12;
  // A tick may have an empty label. Only labels with text are compared, because next to an empty
  // one a gap would be found in any case.
  std::vector<double> drawn;
  for (std::size_t k = 0; k < frame.x.ticks.size(); ++k)
    if (!frame.x.labels[k].empty()) drawn.push_back(frame.to_x(frame.x.ticks[k]));
  ASSERT_GE(drawn.size(), 2u) << "the axis can be read";
  for (std::size_t k = 0; k + 1 < drawn.size(); ++k) {
    // The scan goes from the middle of one label to the middle of the next and keeps the longest
    // run of blank columns. Ink sets the count back to zero, so narrow gaps between the characters
    // of a label do not add up to a pass.
    int longest_blank = 0, blank = 0;
    for (int x = static_cast<int>(drawn[k]); x <= static_cast<int>(drawn[k + 1]); ++x) {
      blank = ink_in(x, x, band_top, band_bottom) == 0 ? blank + 1 : 0;
      longest_blank = std::max(longest_blank, blank);
    }
    EXPECT_GE(longest_blank, 3) << "x labels " << k << " and " << k + 1 << " touch";
  }
  // Ink in the first or last column would mean that a label is cut off by the figure.
  EXPECT_EQ(ink_in(0, 0, band_top, band_bottom) + ink_in(png.width - 1, png.width - 1, band_top, band_bottom), 0)
      << "x labels reach the figure's edge";

  std::vector<double> rows;
  for (std::size_t k = 0; k < frame.y.ticks.size(); ++k)
    if (!frame.y.labels[k].empty()) rows.push_back(frame.to_y(frame.y.ticks[k]));
  ASSERT_GE(rows.size(), 2u);
  // Three pixels short of the box, so its left edge is not counted as label ink.
  const int label_right = static_cast<int>(frame.left) - 3;
  for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
    int longest_blank = 0, blank = 0;
    // Rows count downwards while ticks go up, so the higher tick has the smaller row: the scan
    // starts at label k + 1 and ends at label k.
    for (int y = static_cast<int>(rows[k + 1]); y <= static_cast<int>(rows[k]); ++y) {
      blank = ink_in(0, label_right, y, y) == 0 ? blank + 1 : 0;
      longest_blank = std::max(longest_blank, blank);
    }
    EXPECT_GE(longest_blank, 2) << "y labels " << k << " and " << k + 1 << " touch";
  }
  EXPECT_EQ(ink_in(0, 0, 0, png.height - 1), 0) << "y labels reach the figure's left edge";
  // A label ending in -1 written with a plain hyphen would stand as "-1<" before its closing tag.
  EXPECT_EQ(svg.find('-' + std::string("1<")), std::string::npos);
}

// The hard ranges are those where plain arithmetic gives out: the span from -DBL_MAX to DBL_MAX
// overflows to infinity, AllEqual has no span at all, and between the ends of OneUlpWide there is
// no other double.
INSTANTIATE_TEST_SUITE_P(
    Ranges, TickLabels,
    ::testing::Values(RangeCase{"Ordinary", {0, 6.2}, {-1, 1}}, RangeCase{"Tiny", {1e-12, 3e-12}, {-2e-15, 7e-15}},
                      RangeCase{"Huge", {1e200, 3e200}, {-7e250, 1e300}},
                      RangeCase{"Negative", {-1234.5, -1001}, {-0.0042, -0.0031}},
                      RangeCase{"OneUlpWide", {1, std::nextafter(1.0, 2.0)}, {-1e9, std::nextafter(-1e9, 0.0)}},
                      RangeCase{"SpanningZero", {-3, 4}, {-1e-3, 2e-3}},
                      RangeCase{"WholeDoubleRange", {-DBL_MAX, DBL_MAX}, {-DBL_MAX, DBL_MAX}},
                      RangeCase{"AllEqual", {5, 5, 5}, {-7, -7, -7}}, RangeCase{"Millions", {0, 12345678}, {1e6, 9e6}},
                      RangeCase{"Subnormal", {0, 4 * DBL_TRUE_MIN}, {DBL_TRUE_MIN, 3 * DBL_TRUE_MIN}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FigureDrawing, TitleAndAxisLabelsShowWhereTheyBelongAndNowhereWithout) {
  line_of({0, 1}, {0, 1});
  render();
  // A copy, since the second render overwrites frame and the two tops are compared at the end.
  const graphics::PlotFrame bare = frame;
  const int above = ink_in(0, png.width - 1, 0, static_cast<int>(bare.top) - 8);  // past the top y label
  // Starts below the tick labels, which lie within about 15 pixels of the box, so only an x label
  // could leave ink here.
  const int below = ink_in(0, png.width - 1, static_cast<int>(bare.bottom()) + 18, png.height - 1);
  EXPECT_EQ(above, 0);
  EXPECT_EQ(below, 0);

  graphics::Axes& axes = graphics::current_axes();
  axes.title = "Growth";
  axes.x_label = "time";
  axes.y_label = "size";
  render();
  // Worked out again from the new frame, because making room for the labels can move the box.
  const int centre = static_cast<int>(frame.left + frame.width / 2);
  EXPECT_GT(ink_in(centre - 40, centre + 40, 0, static_cast<int>(frame.top) - 3), 20) << "the title, centred above";
  EXPECT_EQ(ink_in(0, centre - 60, 0, static_cast<int>(frame.top) - 8), 0) << "and nothing else there";
  EXPECT_GT(ink_in(centre - 30, centre + 30, static_cast<int>(frame.bottom()) + 18, png.height - 1), 10)
      << "the x label, centred below the tick labels";
  // The y label is turned by a quarter, so it is looked for in a strip around half the box's
  // height, left of the tick labels.
  const int middle = static_cast<int>(frame.top + frame.height / 2);
  EXPECT_GT(ink_in(0, static_cast<int>(frame.left) - 25, middle - 20, middle + 20), 10) << "the y label, left";
  EXPECT_GE(frame.top, bare.top) << "room for the title";
  for (const char* word : {">Growth</text>", ">time</text>", ">size</text>", "rotate(-90)"})
    EXPECT_NE(svg.find(word), std::string::npos) << word;
}

// The runs of a colour along a row: lengths of covered and uncovered stretches.
std::vector<int> runs_along(const PngImage& png, int y, int x0, int x1, graphics::Rgb color) {
  std::vector<int> runs;
  bool covered = false;
  int length = 0;
  for (int x = x0; x <= x1; ++x) {
    const bool now = coverage(png.at(x, y), color) >= 0.5;
    // covered starts as false, so without the test on length a row that begins with colour would
    // get an empty first run. Two covered pixels, three blank and one covered give 2, 3, 1.
    if (now != covered && length > 0) {
      runs.push_back(length);
      length = 0;
    }
    covered = now;
    ++length;
  }
  // The end of the row closes the last run, which no change of colour has done.
  runs.push_back(length);
  return runs;
}

TEST_F(FigureDrawing, ALineSpecificationShowsItsColourDashesAndMarkers) {
  graphics::Line& dashed = line_of({0, 10}, {1, 1});
  graphics::apply_line_spec(dashed, *graphics::parse_line_spec("r--"));
  // The limits reach past the line's ends at 0 and 10, so the scan below starts and finishes on
  // blank paper.
  graphics::current_axes().x_limits = Limits{-1, 11};
  graphics::current_axes().y_limits = Limits{0, 2};
  render();
  const int y = static_cast<int>(std::floor(frame.to_y(1)));
  // Ten pixels in from each side keeps the box's edges and the ticks on them out of the scan.
  const int x0 = static_cast<int>(frame.left) + 10, x1 = static_cast<int>(frame.right()) - 10;
  const graphics::Rgb red{1, 0, 0};
  std::vector<int> runs = runs_along(png, y, x0, x1, red);
  EXPECT_GE(runs.size(), 20u) << "dashes and gaps alternate";
  // Run 0 is the blank before the line and the last run the blank after it, so both are left out
  // along with the last dash. Writing k + 2 < size() instead of subtracting avoids wrapping below
  // zero.
  for (std::size_t k = 1; k + 2 < runs.size(); ++k)  // the last dash may be cut short
    EXPECT_TRUE(runs[k] >= 3 && runs[k] <= 8) << k << ": " << ::testing::PrintToString(runs);

  dashed.style = ":";
  dashed.width = 2;  // a dot is as long as the line is wide
  // y, x0 and x1 still hold, since neither the limits nor the labels have changed.
  render();
  std::vector<int> dots = runs_along(png, y, x0, x1, red);
  EXPECT_GT(dots.size(), runs.size()) << "dots are closer than dashes";

  graphics::apply_line_spec(dashed, *graphics::parse_line_spec("ko"));
  render();
  // Halfway across is x = 5, far from the markers at 0 and 10, so only a line could leave black
  // there.
  EXPECT_EQ(coverage(png.at((x0 + x1) / 2, y), graphics::Rgb{0, 0, 0}), 0) << "markers alone: no line between";
  const int marker_x = static_cast<int>(frame.to_x(0)), marker_y = static_cast<int>(frame.to_y(1));
  EXPECT_GT(ink_in(marker_x - 4, marker_x + 4, marker_y - 4, marker_y + 4), 6) << "a ring at the first point";
  EXPECT_EQ(ink_in(marker_x + 1, marker_x + 1, marker_y, marker_y), 0) << "hollow in the middle";
}

TEST_F(FigureDrawing, LineWidthIsInPointsAtEveryResolutionAndInTheSvg) {
  graphics::Line& line = line_of({0, 10}, {1, 1});
  line.width = 4;
  graphics::current_axes().y_limits = Limits{0, 2};
  for (double resolution : {72.0, 144.0}) {
    render(resolution);
    // The default figure is 560 points wide: 560 pixels at 72 dots per inch and 1120 at 144.
    EXPECT_EQ(png.width, static_cast<int>(560 * resolution / 72));
    const double scale = resolution / 72;
    // Points become pixels by multiplying by scale, for the position as for the width.
    const int x = static_cast<int>((frame.left + frame.width / 2) * scale);
    const int y = static_cast<int>(frame.to_y(1) * scale);
    int thickness = 0;
    // The line is level, so counting down one column measures its width: 4 points make 4 pixels at
    // 72 and 8 at 144, give or take one for the edges.
    for (int dy = -20; dy <= 20; ++dy) thickness += coverage(png.at(x, y + dy), line.color) >= 0.5 ? 1 : 0;
    EXPECT_NEAR(thickness, 4 * scale, 1) << resolution;
  }
  // This SVG comes from the render at 144, yet the width still reads 4, because the file is
  // measured in points.
  EXPECT_NE(svg.find("stroke-width:4;"), std::string::npos);
}

TEST_F(FigureDrawing, TheSvgKeepsItsTextAsTextWithTrueMinusSigns) {
  line_of({0, 1}, {-1, 1});
  graphics::current_axes().title = "a < b & c";
  render();
  // The literal is split because a hex escape takes in every hex digit that follows: written
  // together, \x92 and 1 would be read as \x921.
  EXPECT_NE(svg.find(">\xe2\x88\x92"
                     "1</text>"),
            std::string::npos)
      << "the label -1, with U+2212";
  EXPECT_NE(svg.find(">a &lt; b &amp; c</text>"), std::string::npos);
  EXPECT_EQ(svg.find("<symbol"), std::string::npos) << "no glyph outlines";
  EXPECT_NE(svg.find("font-family=\"DejaVu Sans, sans-serif\""), std::string::npos);
  std::ifstream pdf(dir / "figure1.pdf");
  // Filled with zero bytes first, so a missing or shorter file fails the comparison instead of
  // leaving head empty to read into.
  std::string head(5, '\0');
  pdf.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
}

TEST_F(FigureDrawing, AFiguresPositionSetsItsExportedSize) {
  line_of({0, 1}, {0, 1});
  graphics::current_figure().width = 300;
  graphics::current_figure().height = 200;
  render();
  // At 72 dots per inch a point is a pixel, so 300 by 200 points give a picture of the same
  // numbers.
  EXPECT_EQ(png.width, 300);
  EXPECT_EQ(png.height, 200);
  EXPECT_NE(svg.find("width=\"300pt\" height=\"200pt\""), std::string::npos);
}

struct ExtremeCase {
  const char* name;
  double width, marker_size;
  std::vector<double> x, y;
};

std::ostream& operator<<(std::ostream& out, const ExtremeCase& c) { return out << c.name; }

class ExtremeLines : public FigureDrawing, public ::testing::WithParamInterface<ExtremeCase> {};

// Whatever the width and the data, drawing ends soon, and the line's colour
// shows only inside the box.
TEST_P(ExtremeLines, DrawQuicklyAndOnlyInsideTheBox) {
  const ExtremeCase& c = GetParam();
  graphics::Line& line = line_of(c.x, c.y);
  line.width = c.width;
  line.marker = "o";
  line.marker_size = c.marker_size;
  // Dashes make length matter: stepping dash by dash along a line that reaches DBL_MAX would not
  // end in any useful time, which the limit of ten seconds would catch.
  line.style = "--";
  graphics::current_axes().x_limits = Limits{0, 1};
  graphics::current_axes().y_limits = Limits{0, 1};
  const auto started = std::chrono::steady_clock::now();
  render();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  line.marker = "none";  // markers at the limits may reach out by half their size
  render();
  // second is the count outside the box; with the markers off, none of the line's colour may be
  // there.
  EXPECT_EQ(colored_inside_and_outside(line.color).second, 0);
}

// HugeMarkers and TinyMarkers have a single point and so no line to draw; they matter in the
// first, timed render. The far points test the cutting at the limits, where the difference between
// -DBL_MAX and DBL_MAX overflows.
INSTANTIATE_TEST_SUITE_P(
    Extremes, ExtremeLines,
    ::testing::Values(ExtremeCase{"HugeWidth", 1e300, 6, {0, 1}, {0, 1}},
                      ExtremeCase{"TinyWidth", 1e-300, 6, {0, 1}, {0, 1}},
                      ExtremeCase{"HugeMarkers", 1, 1e300, {0.5}, {0.5}},
                      ExtremeCase{"TinyMarkers", 1, 1e-300, {0.5}, {0.5}},
                      ExtremeCase{"FarOutsideTheLimits", 3, 6, {-DBL_MAX, DBL_MAX, 0.5}, {-DBL_MAX, DBL_MAX, -DBL_MAX}},
                      ExtremeCase{"BeyondTinyLimits", 2, 6, {0, 1e300}, {1e-300, 1e300}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mexhost::testing
