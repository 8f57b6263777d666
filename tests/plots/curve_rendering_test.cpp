// What the curve plots look like once written: the pixels of the PNG and the
// line widths in the SVG.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "figure_export.h"
#include "graphics_fixture.h"
#include "plot_frame.h"
#include "plugin_call.h"
#include "png_image.h"

namespace mexhost::testing {
namespace {

namespace fs = std::filesystem;

// Runs the module and writes figure 1; keeps the PNG's pixels and the SVG's text.
class CurveRendering : public FreshFigures {
 protected:
  void SetUp() override {
    FreshFigures::SetUp();
    // Named after the test and the process: the suite's tests may run at the same time.
    folder = fs::path(::testing::TempDir()) /
             (std::string("curve_rendering_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
              std::to_string(::getpid()));
    fs::remove_all(folder);
  }
  // A test may render more than once; each module's figures go to a folder
  // of their own. The y limits, when given, keep the curves' peaks off the
  // box's edges, where the clip cuts them.
  void render(const char* module, std::optional<graphics::Limits> y_limits = std::nullopt) {
    const fs::path dir = folder / module;
    ASSERT_TRUE(succeeded(call_plugin(module, 0)));
    if (y_limits) graphics::current_axes().y_limits = y_limits;
    graphics::write_figures(dir);
    png = read_png(dir / "figure1.png");
    std::ifstream file(dir / "figure1.svg");
    std::stringstream text;
    text << file.rdbuf();
    svg = text.str();
    frame = graphics::frame_of(first_figure(), first_axes());
  }
  void TearDown() override {
    fs::remove_all(folder);
    FreshFigures::TearDown();
  }

  // The most the line's colour covers any pixel within two of sample i.
  double coverage_near(const graphics::Line& line, std::size_t i, const graphics::Line& colored_as) const {
    const int x = static_cast<int>(std::floor(frame.to_x(line.x[i])));
    const int y = static_cast<int>(std::floor(frame.to_y(line.y[i])));
    double most = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) most = std::max(most, coverage(png.at(x + dx, y + dy), colored_as.color));
    return most;
  }

  // How many pixels of the column through sample i the line's colour mostly covers.
  int thickness_at(const graphics::Line& line, std::size_t i) const {
    const int x = static_cast<int>(std::floor(frame.to_x(line.x[i])));
    const int y = static_cast<int>(std::floor(frame.to_y(line.y[i])));
    int count = 0;
    for (int dy = -10; dy <= 10; ++dy) count += coverage(png.at(x, y + dy), line.color) >= 0.5 ? 1 : 0;
    return count;
  }

  fs::path folder;
  PngImage png;
  std::string svg;
  graphics::PlotFrame frame;
};

TEST_F(CurveRendering, TrigcurvesShowsEachCurveInItsColourWhereItPasses) {
  render("trigcurves");
  const graphics::Line& sine = first_axes().lines.at(0);
  const graphics::Line& cosine = first_axes().lines.at(1);
  // Samples where the curves lie well apart: t about 0.2, 1.5, 2.5, 3.0, 4.5, 5.5 and 6.2.
  for (std::size_t i : {2u, 15u, 25u, 30u, 45u, 55u, 62u}) {
    EXPECT_GE(coverage_near(sine, i, sine), 0.5) << "sine at sample " << i;
    EXPECT_LT(coverage_near(sine, i, cosine), 0.2) << "cosine colour on the sine at sample " << i;
    EXPECT_GE(coverage_near(cosine, i, cosine), 0.5) << "cosine at sample " << i;
    EXPECT_LT(coverage_near(cosine, i, sine), 0.2) << "sine colour on the cosine at sample " << i;
  }
}

TEST_F(CurveRendering, TrigcurvesShowsTheAxesBoxTicksAndLabels) {
  render("trigcurves");
  auto dark = [](Rgb8 p) { return p.red < 100 && p.green < 100 && p.blue < 100; };
  const int left = static_cast<int>(frame.left), top = static_cast<int>(frame.top);
  const int right = static_cast<int>(frame.left + frame.width), bottom = static_cast<int>(frame.top + frame.height);
  auto x_at = [&](double v) { return static_cast<int>(frame.to_x(v)); };
  auto y_at = [&](double v) { return static_cast<int>(frame.to_y(v)); };
  // Edge points that no curve passes.
  EXPECT_TRUE(dark(png.at(left, y_at(-0.5))));
  EXPECT_TRUE(dark(png.at(right, y_at(0.5))));
  EXPECT_TRUE(dark(png.at(x_at(3), top)));
  EXPECT_TRUE(dark(png.at(x_at(6), bottom)));
  for (int from_edge = 1; from_edge <= 4; ++from_edge) {
    EXPECT_TRUE(dark(png.at(x_at(frame.x.ticks.at(6)), bottom - from_edge))) << "a tick rises from the bottom";
    EXPECT_TRUE(dark(png.at(right - from_edge, y_at(frame.y.ticks.at(1))))) << "a tick reaches in from the right";
  }
  EXPECT_FALSE(dark(png.at(x_at(frame.x.ticks.at(6)), bottom - 8))) << "ticks are short";

  // Each tick label leaves ink just outside the box beside its tick.
  auto ink_in = [&](int x0, int x1, int y0, int y1) {
    int count = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) count += dark(png.at(x, y)) ? 1 : 0;
    return count;
  };
  for (double tick : frame.x.ticks) {
    const int x = static_cast<int>(frame.to_x(tick));
    EXPECT_GT(ink_in(x - 8, x + 8, bottom + 3, bottom + 16), 3) << "label of x tick " << tick;
  }
  for (double tick : frame.y.ticks) {
    const int y = static_cast<int>(frame.to_y(tick));
    EXPECT_GT(ink_in(left - 30, left - 3, y - 6, y + 6), 3) << "label of y tick " << tick;
  }
  const int between = (y_at(frame.y.ticks.at(0)) + y_at(frame.y.ticks.at(1))) / 2;
  EXPECT_EQ(ink_in(left - 30, left - 3, between - 8, between + 8), 0) << "no ink between the labels";
}

TEST_F(CurveRendering, WidecurvesDrawsTheFirstLineClearlyThicker) {
  render("widecurves", graphics::Limits{-1.5, 1.5});
  const graphics::Line& sine = first_axes().lines.at(0);
  const graphics::Line& cosine = first_axes().lines.at(1);
  // Where each curve runs flat, its thickness is its width: t about 1.6 for the
  // sine and 3.1 for the cosine.
  const int wide = thickness_at(sine, 16), thin = thickness_at(cosine, 31);
  EXPECT_GE(wide, 4);
  EXPECT_LE(thin, 2);
  EXPECT_GE(thin, 1);
}

TEST_F(CurveRendering, SvgCarriesEachLinesWidth) {
  render("widecurves");
  EXPECT_NE(svg.find("stroke-width:5;"), std::string::npos);
  EXPECT_NE(svg.find("stroke-width:0.5;"), std::string::npos);
  render("trigcurves");
  EXPECT_EQ(svg.find("stroke-width:5;"), std::string::npos);
  EXPECT_NE(svg.find("stroke-width:0.5;"), std::string::npos);
}

}  // namespace
}  // namespace mexhost::testing
