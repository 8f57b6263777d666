// Several axes in a figure: where subplot and axes place them, which is
// current, and what they refuse.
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

// Runs a host function by name, asking for one result. The arguments stay owned by args, since
// prhs only borrows their pointers for the call; the result passes to the returned ArrayPtr, which
// is null if the function set none. Functions that make axes return a handle, which handle_of
// unpacks and axes_with looks up in the first figure.
ArrayPtr call(const char* name, const std::vector<ArrayPtr>& args) {
  std::vector<mxArray*> prhs;
  for (const ArrayPtr& a : args) prhs.push_back(a.get());
  mxArray* result = nullptr;
  find_host_function(name)->function(1, &result, static_cast<int>(prhs.size()), prhs.data());
  return ArrayPtr(result);
}

ArrayPtr number(double v) { return doubles({1, 1}, {v}); }

// The checked at(0) throws on an empty result, where plain indexing would read past the end.
double handle_of(const ArrayPtr& a) { return real_of(a.get()).at(0); }

// Returns a reference into the figure's own list, so look the axes up again after a call that adds
// or removes some. An unknown handle throws, which fails the test at once.
const graphics::Axes& axes_with(double handle) {
  for (const graphics::Axes& axes : first_figure().axes)
    if (axes.handle == handle) return axes;
  throw std::logic_error("no such axes");
}

// A subplot call and the part of the figure it should take. The arguments come from a function so
// that the arrays are made while the test runs, not when the cases are registered.
struct CellCase {
  const char* name;
  std::function<std::vector<ArrayPtr>()> args;
  graphics::Region region;
};

std::ostream& operator<<(std::ostream& out, const CellCase& c) { return out << c.name; }

class SubplotCells : public FreshFigures, public ::testing::WithParamInterface<CellCase> {};

TEST_P(SubplotCells, TakeTheirPartOfTheFigure) {
  const CellCase& c = GetParam();
  const double handle = handle_of(call("subplot", c.args()));
  const graphics::Region& r = axes_with(handle).outer;
  EXPECT_DOUBLE_EQ(r.left, c.region.left);
  EXPECT_DOUBLE_EQ(r.bottom, c.region.bottom);
  EXPECT_DOUBLE_EQ(r.width, c.region.width);
  EXPECT_DOUBLE_EQ(r.height, c.region.height);
  EXPECT_EQ(first_figure().current_axes, handle);

  // The box and its labels stay inside the part.
  const graphics::Figure& figure = first_figure();
  const graphics::PlotFrame frame = graphics::frame_of(figure, axes_with(handle));
  EXPECT_GE(frame.left, r.left * figure.width);
  EXPECT_LE(frame.right(), (r.left + r.width) * figure.width);
  // Regions measure up from the bottom in fractions, while frames measure down from the top in
  // pixels, hence the 1 - ... here. For the top of two rows, bottom and height are 0.5, so the box
  // must lie between 0 and half the figure's height.
  EXPECT_GE(frame.top, (1 - r.bottom - r.height) * figure.height);
  EXPECT_LE(frame.bottom(), (1 - r.bottom) * figure.height);
}

// Cells count along each row from the top left, so cell 4 of a 2-by-2 grid is the lower right
// quarter. A single argument of 212 reads as two rows, one column, cell 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubplotCells,
    ::testing::Values(
        CellCase{"TopOfTwoRows", [] { return arg_list(number(2), number(1), number(1)); }, {0, 0.5, 1, 0.5}},
        CellCase{"LastOfFour", [] { return arg_list(number(2), number(2), number(4)); }, {0.5, 0, 0.5, 0.5}},
        CellCase{"ThreeDigits", [] { return arg_list(number(212)); }, {0, 0, 1, 0.5}},
        CellCase{"SpanningTwoCells",
                 [] {
                   // Cells 2 and 3 of three columns are the right two thirds of the top row, and
                   // the axes take the region covering both.
                   return arg_list(number(2), number(3), doubles({1, 2}, {2, 3}));
                 },
                 {1.0 / 3, 0.5, 2.0 / 3, 0.5}},
        CellCase{"SpanningAColumn",
                 [] {
                   // Cells 1 and 3 lie one above the other, which gives the left half at full
                   // height.
                   return arg_list(number(2), number(2), doubles({1, 2}, {1, 3}));
                 },
                 {0, 0, 0.5, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

class AxesLayout : public FreshFigures {};

TEST_F(AxesLayout, SubplotReturnsToTheAxesOfItsCell) {
  const double top = handle_of(call("subplot", arg_list(number(2), number(1), number(1))));
  call("plot", arg_list(doubles({1, 3}, {1, 2, 3})));
  const double bottom = handle_of(call("subplot", arg_list(number(2), number(1), number(2))));
  call("plot", arg_list(doubles({1, 2}, {3, 1})));
  EXPECT_NE(top, bottom);
  // Asking for a cell that already has axes returns the same handle and makes those axes current;
  // it neither adds axes nor clears their lines.
  EXPECT_EQ(handle_of(call("subplot", arg_list(number(2), number(1), number(1)))), top);
  EXPECT_EQ(handle_of(call("gca", {})), top);
  ASSERT_EQ(first_figure().axes.size(), 2u);
  EXPECT_EQ(axes_with(top).lines.at(0).y, (std::vector<double>{1, 2, 3})) << "each keeps its lines";
  EXPECT_EQ(axes_with(bottom).lines.at(0).y, (std::vector<double>{3, 1}));
  // The children come in the order the axes were made, even though the top axes are current again.
  // The const_cast lets ArrayPtr take ownership of the array mexGet returned.
  EXPECT_EQ(real_of(ArrayPtr(const_cast<mxArray*>(mexGet(1, "Children"))).get()), (std::vector<double>{top, bottom}));
}

TEST_F(AxesLayout, NewAxesTakeThePlaceOfThoseTheyOverlap) {
  call("plot", arg_list(doubles({1, 2}, {1, 2})));  // axes over the whole figure
  const double whole = first_figure().current_axes;
  // Cell 1 overlaps the axes over the whole figure, so these are removed and one set of axes
  // remains.
  call("subplot", arg_list(number(2), number(2), number(1)));
  EXPECT_EQ(first_figure().axes.size(), 1u);
  EXPECT_NE(first_figure().axes.front().handle, whole);
  call("subplot", arg_list(number(2), number(2), number(4)));
  // Cell 4 lies in the right half and is replaced, while cell 1 in the left half is untouched: two
  // axes again.
  call("subplot", arg_list(number(1), number(2), number(2)));  // the right half covers cell 4
  EXPECT_EQ(first_figure().axes.size(), 2u);
}

TEST_F(AxesLayout, EachAxesDrawsItsLinesInItsOwnPart) {
  call("subplot", arg_list(number(1), number(2), number(1)));
  // Both axes get the same line and differ in colour alone, so the colour tells which half a pixel
  // was drawn for. The thick line gives plenty of pixels of the pure colour.
  call("plot", arg_list(doubles({1, 2}, {0, 1}), doubles({1, 2}, {0, 1}), text("Color"), text("r"), text("LineWidth"),
                        number(4)));
  call("subplot", arg_list(number(1), number(2), number(2)));
  call("plot", arg_list(doubles({1, 2}, {0, 1}), doubles({1, 2}, {0, 1}), text("Color"), text("b"), text("LineWidth"),
                        number(4)));
  // The process id keeps test processes running side by side from writing to the same file.
  const fs::path file = fs::path(::testing::TempDir()) / ("axes_layout_" + std::to_string(::getpid()) + ".png");
  graphics::write_figure(first_figure(), file, graphics::FigureFormat::png);
  const PngImage png = read_png(file);
  fs::remove(file);
  // Counts exact colour matches in one half of the image, split at width / 2 as the two subplots
  // are. Blended edge pixels do not count.
  auto count = [&](Rgb8 color, bool left_half) {
    std::size_t n = 0;
    for (int y = 0; y < png.height; ++y)
      for (int x = left_half ? 0 : png.width / 2; x < (left_half ? png.width / 2 : png.width); ++x)
        n += png.at(x, y) == color ? 1 : 0;
    return n;
  };
  const Rgb8 red{255, 0, 0}, blue{0, 0, 255};
  EXPECT_GT(count(red, true), 100u);
  EXPECT_EQ(count(red, false), 0u);
  EXPECT_GT(count(blue, false), 100u);
  EXPECT_EQ(count(blue, true), 0u);
}

TEST_F(AxesLayout, AxesWithAPositionKeepTheirBoxAndAxesOfAHandleBecomeCurrent) {
  const double first = handle_of(call("axes", {}));
  const double placed = handle_of(call("axes", arg_list(text("Position"), doubles({1, 4}, {0.25, 0.5, 0.5, 0.25}))));
  EXPECT_EQ(first_figure().current_axes, placed);
  const graphics::Figure& figure = first_figure();
  const graphics::PlotFrame frame = graphics::frame_of(figure, axes_with(placed));
  // A position fixes the box itself, without taking room off for labels, unlike the outer region a
  // subplot gets.
  EXPECT_DOUBLE_EQ(frame.left, 0.25 * figure.width);
  EXPECT_DOUBLE_EQ(frame.width, 0.5 * figure.width);
  // Measured from the top: 1 - 0.5 - 0.25 = 0.25.
  EXPECT_DOUBLE_EQ(frame.top, 0.25 * figure.height);
  EXPECT_DOUBLE_EQ(frame.height, 0.25 * figure.height);
  EXPECT_EQ(handle_of(call("axes", arg_list(number(first)))), first);
  EXPECT_EQ(first_figure().current_axes, first);
  // The new figure becomes current, so the next call has to find axes that belong to another
  // figure.
  call("figure", {});
  call("subplot", arg_list(number(placed)));
  EXPECT_EQ(graphics::current_figure().handle, 1) << "the axes' figure becomes current too";
  EXPECT_EQ(graphics::current_axes().handle, placed);
}

TEST_F(AxesLayout, ClfTakesEveryAxesAway) {
  call("subplot", arg_list(number(2), number(1), number(1)));
  call("subplot", arg_list(number(2), number(1), number(2)));
  call("clf", {});
  EXPECT_TRUE(first_figure().axes.empty());
  // No axes are left after clf, so current_axes has to make new ones, and these must not inherit
  // the cell of the last subplot.
  EXPECT_EQ(graphics::current_axes().outer, graphics::Region{}) << "new axes take the whole figure";
}

// A call that must be refused, with the exact message it raises.
struct RefusalCase {
  const char* name;
  const char* function;
  std::function<std::vector<ArrayPtr>()> args;
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) { return out << c.name; }

class AxesLayoutRefusals : public FreshFigures, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(AxesLayoutRefusals, RaiseAndAddNoAxes) {
  const RefusalCase& c = GetParam();
  // Built outside the call to raised, so an error in making the arguments cannot pass for the
  // refusal expected.
  const std::vector<ArrayPtr> args = c.args();
  EXPECT_EQ(raised([&] { call(c.function, args); }), c.message);
  // A refused call may or may not have opened a figure. The empty test comes first so that
  // first_figure is asked only when there is one.
  EXPECT_TRUE(graphics::open_figures().empty() || first_figure().axes.empty());
}

// The checks overlap, so the message shows which one answered: 210 is read as three digits and
// fails on its zero, while 7.5 is taken for a handle.
INSTANTIATE_TEST_SUITE_P(
    Cases, AxesLayoutRefusals,
    ::testing::Values(
        RefusalCase{"CellPastTheGrid", "subplot", [] { return arg_list(number(2), number(2), number(5)); },
                    "subplot: a 2-by-2 grid has cells 1 to 4."},
        RefusalCase{"NoRows", "subplot", [] { return arg_list(number(0), number(2), number(1)); },
                    "subplot takes the rows as one whole number from 1 up."},
        RefusalCase{"TwoArguments", "subplot", [] { return arg_list(number(2), number(2)); },
                    "subplot takes the rows, columns and cell: subplot(m, n, p)."},
        RefusalCase{"ZeroDigit", "subplot", [] { return arg_list(number(210)); },
                    "subplot(mnp) takes three digits from 1 to 9: rows, columns and cell."},
        RefusalCase{"NotAnAxes", "subplot", [] { return arg_list(number(7.5)); },
                    "subplot takes the handle of open axes."},
        RefusalCase{"AxesUnknownOption", "axes", [] { return arg_list(text("Color"), text("r")); },
                    "axes takes 'Position' and [left bottom width height] as its only option."},
        RefusalCase{"AxesFlatBox", "axes",
                    [] {
                      // The lower-case name is accepted as the option, so what is refused is the
                      // height of 0.
                      return arg_list(text("position"), doubles({1, 4}, {0, 0, 1, 0}));
                    },
                    "axes: the position is [left bottom width height] in fractions of the figure, the width and "
                    "height above 0."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mexhost::testing
