// Images and colormaps: which colour each cell of imagesc takes, where the
// cells land, the named maps, and the colorbar.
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

// The argument arrays stay owned by args, and prhs holds only their raw pointers for the length of
// the call. Whatever the function puts in result passes to the ArrayPtr returned, which is null if
// nothing was set, as may happen with nlhs 0.
ArrayPtr call(const char* name, const std::vector<ArrayPtr>& args, int nlhs = 1) {
  std::vector<mxArray*> prhs;
  for (const ArrayPtr& a : args) prhs.push_back(a.get());
  mxArray* result = nullptr;
  find_host_function(name)->function(nlhs, &result, static_cast<int>(prhs.size()), prhs.data());
  return ArrayPtr(result);
}

// Rounds to the nearest of 256 levels. The tests expect exact equality, so the colours drawn must
// round in the same way.
Rgb8 eight_bit(graphics::Rgb c) {
  auto channel = [](double v) { return static_cast<std::uint8_t>(std::lround(v * 255)); };
  return {channel(c.red), channel(c.green), channel(c.blue)};
}

// Takes a snapshot of figure 1, which must be open, or first_figure throws. Call it after the last
// change to the figure. The process id keeps parallel test processes apart, and the file is
// removed once the pixels are in memory.
PngImage drawn() {
  const fs::path file = fs::path(::testing::TempDir()) / ("image_test_" + std::to_string(::getpid()) + ".png");
  graphics::write_figure(first_figure(), file, graphics::FigureFormat::png);
  PngImage png = read_png(file);
  fs::remove(file);
  return png;
}

class Images : public FreshFigures {};

TEST_F(Images, EachCellTakesItsValuesColourWithTheFirstRowOnTop) {
  // [1 2; 3 4] in gray: 1 is black, 4 white, 2 and 3 the greys a third and two thirds up.
  call("imagesc", arg_list(doubles({2, 2}, {1, 3, 2, 4})));
  call("colormap", arg_list(text("gray")), 0);
  // Computed after both drawing calls, so that it describes the layout that is about to be
  // written.
  const graphics::PlotFrame frame = graphics::frame_of(first_figure(), first_axes());
  const PngImage png = drawn();
  auto at = [&](double x, double y) {
    return png.at(static_cast<int>(frame.to_x(x)), static_cast<int>(frame.to_y(y)));
  };
  const std::vector<graphics::Rgb> gray = graphics::named_colormap("gray", 64);
  EXPECT_EQ(at(1, 1), eight_bit(gray.front())) << "row 1, column 1: the least value";
  EXPECT_EQ(at(2, 2), eight_bit(gray.back())) << "row 2, column 2: the greatest";
  // The value 2 lies (2 - 1) / (4 - 1) of the way up the range; times 64 that is 21.3, hence entry
  // 21. In the same way 3 gives 42.7 and entry 42. The greatest value would give 64, one past the
  // end, and takes the last entry instead.
  EXPECT_EQ(at(2, 1), eight_bit(gray[21])) << "2 is a third of the way: cell 21 of 64";
  EXPECT_EQ(at(1, 2), eight_bit(gray[42]));
  // Pixel rows count downwards, so the smaller pixel coordinate is the higher one on the page.
  EXPECT_LT(frame.to_y(1), frame.to_y(2)) << "the first row is drawn above the second";
  // Cells are centred on 1 and 2 and reach half a unit to each side, so two columns span 0.5 to
  // 2.5.
  EXPECT_EQ(frame.x_shown, (graphics::Limits{0.5, 2.5})) << "the axes show the cells whole";
}

// The second argument sets the range to 0 to 1. The values -10 and 10 fall outside it and take the
// first and last colours, while 0.5 gives 0.5 * 64 = 32.
TEST_F(Images, ColourLimitsClampTheValues) {
  call("imagesc", arg_list(doubles({1, 3}, {-10, 0.5, 10}), doubles({1, 2}, {0, 1})));
  const std::vector<graphics::Rgb> map = graphics::named_colormap("default", 64);
  const graphics::PlotFrame frame = graphics::frame_of(first_figure(), first_axes());
  const PngImage png = drawn();
  // The image has a single row, centred on y = 1, so one pixel row serves for all three cells.
  const int y = static_cast<int>(frame.to_y(1));
  EXPECT_EQ(png.at(static_cast<int>(frame.to_x(1)), y), eight_bit(map.front()));
  EXPECT_EQ(png.at(static_cast<int>(frame.to_x(2)), y), eight_bit(map[32]));
  EXPECT_EQ(png.at(static_cast<int>(frame.to_x(3)), y), eight_bit(map.back()));
}

TEST_F(Images, TheColorbarShowsTheMapBesideTheBox) {
  call("imagesc", arg_list(doubles({1, 2}, {0, 1})));
  // Measured before the colorbar exists, as the width to compare with afterwards.
  const double box_width = graphics::frame_of(first_figure(), first_axes()).width;
  call("colormap", arg_list(text("hot")), 0);
  call("colorbar", {}, 0);
  // The frame has to be worked out again: the colorbar narrows the box and gives colorbar_left its
  // place.
  const graphics::PlotFrame frame = graphics::frame_of(first_figure(), first_axes());
  EXPECT_LT(frame.width, box_width) << "the box makes room for the bar";
  const std::vector<graphics::Rgb> hot = graphics::named_colormap("hot", 64);
  const PngImage png = drawn();
  const int x = static_cast<int>(frame.colorbar_left + graphics::kColorbarWidth / 2);
  // Two pixels inside each end of the bar keeps clear of the outline while staying in the end
  // colour, given that each of the 64 bands is taller than that. The map runs upwards, with its
  // first colour at the bottom.
  EXPECT_EQ(png.at(x, static_cast<int>(frame.bottom() - 2)), eight_bit(hot.front()));
  EXPECT_EQ(png.at(x, static_cast<int>(frame.top + 2)), eight_bit(hot.back()));
}

// The name is both the function called and the test's name; n is both its argument and the number
// of rows expected.
struct MapCase {
  const char* name;
  std::size_t n;
  std::vector<graphics::Rgb> expected;
};

std::ostream& operator<<(std::ostream& out, const MapCase& c) { return out << c.name; }

class NamedMaps : public FreshFigures, public ::testing::WithParamInterface<MapCase> {};

TEST_P(NamedMaps, FollowTheirDefinitions) {
  const MapCase& c = GetParam();
  ArrayPtr map = call(c.name, arg_list(doubles({1, 1}, {static_cast<double>(c.n)})));
  // These are asserted, not just expected, because the loop below indexes 3 * n values and would
  // read past the end of a smaller result.
  ASSERT_EQ(mxGetM(map.get()), c.n);
  ASSERT_EQ(mxGetN(map.get()), 3u);
  const std::vector<double> values = real_of(map.get());
  for (std::size_t k = 0; k < c.n; ++k) {
    // The matrix is stored by columns: all reds first, then greens from n and blues from 2n. The
    // tolerance allows for rounding in fractions such as thirds.
    EXPECT_NEAR(values[k], c.expected[k].red, 1e-12) << k;
    EXPECT_NEAR(values[k + c.n], c.expected[k].green, 1e-12) << k;
    EXPECT_NEAR(values[k + 2 * c.n], c.expected[k].blue, 1e-12) << k;
  }
}

// The sizes are small enough to work out by hand. For gray with three colours, entry k is k / 2,
// giving 0, 0.5 and 1, so both ends of the range are included.
INSTANTIATE_TEST_SUITE_P(
    Maps, NamedMaps,
    ::testing::Values(MapCase{"gray", 3, {{0, 0, 0}, {0.5, 0.5, 0.5}, {1, 1, 1}}},
                      // Hues 0, 1/3 and 2/3 of the way round: red, green, blue.
                      MapCase{"hsv", 3, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                      MapCase{"jet", 5, {{0, 0, 0.5}, {0, 0.5, 1}, {0.5, 1, 0.5}, {1, 0.5, 0}, {0.5, 0, 0}}},
                      MapCase{"hot", 4, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The arguments come from a function, so the arrays are made by the running test and not when the
// cases are registered.
struct RefusalCase {
  const char* name;
  const char* function;
  std::function<std::vector<ArrayPtr>()> args;
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) { return out << c.name; }

class ImageRefusals : public FreshFigures, public ::testing::WithParamInterface<RefusalCase> {};

// The check is strict: a refused call must not even have opened a figure, so the arguments have to
// be examined before any axes are asked for. The arguments are built outside raised, so an error
// in making them is not taken for the refusal.
TEST_P(ImageRefusals, RaiseAndChangeNothing) {
  const RefusalCase& c = GetParam();
  const std::vector<ArrayPtr> args = c.args();
  EXPECT_EQ(raised([&] { call(c.function, args); }), c.message);
  EXPECT_TRUE(graphics::open_figures().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageRefusals,
    ::testing::Values(RefusalCase{"EmptyImage", "imagesc",
                                  [] {
                                    return arg_list(doubles({0, 0}, {}));
                                  },
                                  "imagesc takes a real double matrix that is not empty."},
                      RefusalCase{"BadColourLimits", "imagesc",
                                  [] {
                                    // The limits are equal, the nearest miss to a valid pair; they
                                    // would leave a range of zero width to divide by.
                                    return arg_list(doubles({1, 2}, {0, 1}), doubles({1, 2}, {1, 1}));
                                  },
                                  "imagesc takes the colour limits as two finite numbers, the first below the second."},
                      RefusalCase{"UnknownMap", "colormap", [] { return arg_list(text("plaid")); },
                                  "colormap knows 'default', 'gray', 'hsv', 'jet' and 'hot', not 'plaid'."},
                      RefusalCase{
                          "MapOutOfRange", "colormap",
                          [] {
                            // The shape is a valid one-colour map, so only the green value of 2
                            // can cause the refusal.
                            return arg_list(doubles({1, 3}, {0, 2, 0}));
                          },
                          "colormap takes a map's name, or an n-by-3 matrix of red, green and blue from 0 to 1."},
                      RefusalCase{"MapSize", "jet",
                                  [] {
                                    // A number in the allowed range but not whole, so it is
                                    // refused, not rounded to 2 or 3.
                                    return arg_list(doubles({1, 1}, {2.5}));
                                  },
                                  "jet takes the number of colours, a whole number from 0 up."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mexhost::testing
