// Writing the open figures as PNG and SVG files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "figure_export.h"
#include "graphics_fixture.h"
#include "plot_frame.h"
#include "png_image.h"

namespace mexhost::testing {
namespace {

namespace fs = std::filesystem;

// Writes figures built through the graphics functions to disk and reads the files back, to check
// their names, size, pixels and failures. Each test works in a folder named after itself and the
// process, so that test processes running side by side do not share files. The folder is removed
// before and after each test, and the base fixture is set up first and torn down last.
class FigureExport : public FreshFigures {
 protected:
  void SetUp() override {
    FreshFigures::SetUp();
    dir = fs::path(::testing::TempDir()) /
          ("figure_export_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    FreshFigures::TearDown();
  }
  fs::path dir;
};

TEST_F(FigureExport, WithNoFigureCreatesOnlyTheFolder) {
  EXPECT_TRUE(graphics::write_figures(dir / "nested").empty());
  EXPECT_TRUE(fs::is_directory(dir / "nested"));
}

TEST_F(FigureExport, WritesAPngAndAnSvgPerFigureByNumber) {
  graphics::replace_current_lines({0, 1}, {{0, 1}});
  graphics::new_figure();  // left without axes: a blank page
  std::vector<fs::path> written = graphics::write_figures(dir);
  EXPECT_EQ(written, (std::vector<fs::path>{dir / "figure1.png", dir / "figure1.svg", dir / "figure1.pdf",
                                            dir / "figure2.png", dir / "figure2.svg", dir / "figure2.pdf"}));
  for (int number : {1, 2}) {
    PngImage png = read_png(dir / ("figure" + std::to_string(number) + ".png"));
    EXPECT_EQ(png.width, 560);
    EXPECT_EQ(png.height, 420);
    // Both sides are truth values: for figure 1 some pixel is not white, so false equals false;
    // for the blank figure 2 none is, so true equals true.
    EXPECT_EQ(png.count_where([](Rgb8 p) { return p != Rgb8{255, 255, 255}; }) == 0, number == 2) << number;

    std::ifstream svg(dir / ("figure" + std::to_string(number) + ".svg"));
    std::stringstream text;
    text << svg.rdbuf();
    EXPECT_NE(text.str().find("<svg"), std::string::npos);
    EXPECT_NE(text.str().find("</svg>"), std::string::npos) << "the file is complete";
  }
}

TEST_F(FigureExport, PointsThatAreNotFiniteLeaveGaps) {
  graphics::replace_current_lines({0, 1, 2, 3, 4}, {{0, 1, NAN, 1, 0}});
  graphics::write_figures(dir);
  PngImage png = read_png(dir / "figure1.png");
  const graphics::Line& line = first_axes().lines.at(0);
  const graphics::PlotFrame frame = graphics::frame_of(first_figure(), first_axes());
  auto covered = [&](double x, double y) {
    return coverage(png.at(static_cast<int>(frame.to_x(x)), static_cast<int>(frame.to_y(y))), line.color);
  };
  // The points (0.5, 0.5) and (3.5, 0.5) lie halfway along two segments that are drawn. The point
  // (2, 1) checked next lies halfway between (1, 1) and (3, 1), where a line across the gap would
  // pass.
  EXPECT_GE(covered(0.5, 0.5), 0.5);
  EXPECT_GE(covered(3.5, 0.5), 0.5);
  EXPECT_EQ(covered(2, 1), 0) << "nothing joins the points beside the gap";
}

TEST_F(FigureExport, AnUnwritableFolderThrows) {
  fs::create_directories(dir);
  std::ofstream(dir / "plain_file") << "x";
  // The second refusal needs an open figure, since without one there would be no file to write.
  graphics::current_axes();
  EXPECT_THROW(graphics::write_figures(dir / "plain_file" / "figures"), std::runtime_error);
  fs::create_directories(dir / "figure1.png");  // a folder where the file should go
  EXPECT_THROW(graphics::write_figures(dir), std::runtime_error);
}

}  // namespace
}  // namespace mexhost::testing
