// The host functions plot and figure: which lines a plot draws, where, in
// which colours, what it gives back, and what it refuses.
#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include "arrays.h"
#include "graphics_fixture.h"
#include "mex.h"
#include "mex_host.h"

namespace mexhost::testing {
namespace {

using graphics::open_figures;

// The host functions as plug-ins reach them, called directly so that the
// answer plot gives without a request can be seen.
void call_plot(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  // The lookup result is followed without a check, so the name asked for must be registered with
  // the host.
  find_host_function("plot")->function(nlhs, plhs, nrhs, prhs);
}
void call_figure(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  find_host_function("figure")->function(nlhs, plhs, nrhs, prhs);
}

// Calls plot outside any call, so its result is ours to own.
ArrayPtr plot(const mxArray* x, const mxArray* y, int nlhs = 1) {
  // The host function's signature wants non-const pointers, so the constness is cast away here.
  // The arrays stay owned by the caller.
  mxArray* args[2] = {const_cast<mxArray*>(x), const_cast<mxArray*>(y)};
  // Starts as null, so a call that writes no result gives back an empty pointer instead of
  // garbage. There is one slot, so nlhs must stay at 0 or 1.
  mxArray* result = nullptr;
  call_plot(nlhs, &result, 2, args);
  return ArrayPtr(result);
}

// Takes ownership of the array mexGet returns, so a property read inside an expectation is freed
// when that statement ends. The pointer is empty when the handle names no living object, which the
// tests use to see that a line is gone.
ArrayPtr property(double handle, const char* name) { return ArrayPtr(const_cast<mxArray*>(mexGet(handle, name))); }

// One shape of abscissa and ordinates with the YData expected of every line; the number of entries
// in lines is also the expected number of handles.
struct ShapeCase {
  const char* name;
  Dims x_dims;
  std::vector<double> x;
  Dims y_dims;
  std::vector<double> y;  // column-major
  std::vector<std::vector<double>> lines;
};

std::ostream& operator<<(std::ostream& out, const ShapeCase& c) { return out << c.name; }

class PlotShapes : public FreshFigures, public ::testing::WithParamInterface<ShapeCase> {};

// Checks the drawn lines twice, through the host's own objects and through the properties a
// plug-in can read, and then the parent and child links in both directions.
TEST_P(PlotShapes, DrawsOneLinePerMatchingRowOrColumn) {
  const ShapeCase& c = GetParam();
  ArrayPtr x = doubles(c.x_dims, c.x);
  ArrayPtr y = doubles(c.y_dims, c.y);
  ArrayPtr handles = plot(x.get(), y.get());

  // The handles come as a column, one row per line. This and the next size check stop the test on
  // a mismatch, because the loop below indexes both by k.
  ASSERT_EQ(dims_of(handles.get()), (Dims{c.lines.size(), 1}));
  const graphics::Axes& axes = first_axes();
  ASSERT_EQ(axes.lines.size(), c.lines.size());
  for (std::size_t k = 0; k < c.lines.size(); ++k) {
    const double h = real_of(handles.get())[k];
    EXPECT_EQ(axes.lines[k].handle, h);
    // XData is compared as a flat list, so a 3-by-1 abscissa {0, 1, 2} and a 1-by-3 one must read
    // alike.
    EXPECT_EQ(real_of(property(h, "XData").get()), c.x) << "line " << k;
    EXPECT_EQ(real_of(property(h, "YData").get()), c.lines[k]) << "line " << k;
    EXPECT_EQ(real_of(property(h, "Parent").get()), std::vector<double>{axes.handle});
    EXPECT_EQ(codes_of(property(h, "Type").get()), u"line");
  }
  EXPECT_EQ(real_of(property(axes.handle, "Children").get()), real_of(handles.get()));
  // A figure's number is also its handle, so 1 stands for the one figure opened here.
  EXPECT_EQ(real_of(property(axes.handle, "Parent").get()), std::vector<double>{1});
  EXPECT_EQ(real_of(property(1, "Children").get()), std::vector<double>{axes.handle});
  EXPECT_EQ(codes_of(property(1, "Type").get()), u"figure");
  EXPECT_EQ(codes_of(property(axes.handle, "Type").get()), u"axes");
}

// The column-major {1, 4, 2, 5, 3, 6} is the matrix with rows 1 2 3 and 4 5 6. Three abscissae
// match its 3 columns, so the 2 rows are lines; two abscissae match its 2 rows, so the 3 columns
// are lines. In the square case both sides match and the column count wins, giving rows. The empty
// case still opens a figure with axes and returns a 0-by-1 array of handles.
INSTANTIATE_TEST_SUITE_P(
    Plot, PlotShapes,
    ::testing::Values(
        ShapeCase{"RowsWhenColumnsMatch", {1, 3}, {1, 2, 3}, {2, 3}, {1, 4, 2, 5, 3, 6}, {{1, 2, 3}, {4, 5, 6}}},
        ShapeCase{"ColumnsWhenRowsMatch", {1, 2}, {1, 2}, {2, 3}, {1, 4, 2, 5, 3, 6}, {{1, 4}, {2, 5}, {3, 6}}},
        ShapeCase{"SquareGivesRows", {1, 2}, {7, 8}, {2, 2}, {1, 3, 2, 4}, {{1, 2}, {3, 4}}},
        ShapeCase{"ColumnAbscissaRowOrdinate", {3, 1}, {0, 1, 2}, {1, 3}, {5, 6, 7}, {{5, 6, 7}}},
        ShapeCase{"ColumnOrdinate", {1, 3}, {0, 1, 2}, {3, 1}, {5, 6, 7}, {{5, 6, 7}}},
        ShapeCase{"EmptyGivesNoLines", {1, 0}, {}, {0, 0}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds functions that make the arguments rather than the arrays, so a case can be copied freely
// and every run builds its own arrays.
struct RefusalCase {
  const char* name;
  std::vector<ArrayPtr (*)()> args;
  int nlhs;
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) { return out << c.name; }

ArrayPtr row3() { return matrix({{1, 2, 3}}); }
ArrayPtr two_by_three() { return matrix({{1, 2, 3}, {4, 5, 6}}); }
ArrayPtr square() { return matrix({{1, 2}, {3, 4}}); }
// Has the same 1-by-3 shape as row3, so its class is the one reason to refuse it.
ArrayPtr int32_row() { return numeric(mxINT32_CLASS, {1, 3}); }
ArrayPtr complex_row() { return doubles({1, 3}, {1, 2, 3}, {0, 1, 0}); }
ArrayPtr word() { return text("abc"); }
// Its 3 columns would match the abscissa of row3, which leaves the third dimension as the reason
// for the refusal.
ArrayPtr pages() { return doubles({1, 3, 2}, {1, 2, 3, 4, 5, 6}); }
ArrayPtr row4() { return matrix({{1, 2, 3, 4}}); }
ArrayPtr cell_row() { return cell({0, 0}, {}); }
// A valid line specification, so the case that uses it gets past argument 3 and fails on the width
// that follows.
ArrayPtr spec() { return text("r--o"); }
ArrayPtr one() { return matrix({{1}}); }
ArrayPtr line_width() { return text("LineWidth"); }
ArrayPtr shading() { return text("Shading"); }

class PlotRefusals : public FreshFigures, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PlotRefusals, RaiseAndOpenNothing) {
  const RefusalCase& c = GetParam();
  // Owns the arrays while args holds plain pointers to them. When this vector grows it moves the
  // owners, not the arrays, so the pointers already taken stay valid.
  std::vector<ArrayPtr> owned;
  std::vector<mxArray*> args;
  for (auto make : c.args) args.push_back(owned.emplace_back(make()).get());
  // Both slots start as null, so the check after the call can tell that a refused plot left its
  // result unwritten.
  mxArray* results[2] = {nullptr, nullptr};
  EXPECT_EQ(raised([&] { call_plot(c.nlhs, results, static_cast<int>(args.size()), args.data()); }), c.message);
  EXPECT_EQ(results[0], nullptr);
  EXPECT_TRUE(open_figures().empty());
}

// After the data, arguments are read as an optional specification followed by pairs. In
// "NotASpecBeforeAPair" three are left, so the first must be a specification, and 'abc' is none.
// In "ValueWithoutName" the first of three is a known property name, so arguments 3 and 4 pair up
// and argument 5 is left over. "NameNotText" has a good first pair and fails at the second.
INSTANTIATE_TEST_SUITE_P(
    Plot, PlotRefusals,
    ::testing::Values(
        RefusalCase{"NoArguments", {}, 1, "plot takes at least one argument, not 0."},
        RefusalCase{"IntegerAbscissa", {int32_row, row3}, 1, "plot takes real double arrays; argument 1 is int32."},
        RefusalCase{
            "ComplexOrdinates", {row3, complex_row}, 1, "plot takes real double arrays; argument 2 is complex double."},
        RefusalCase{"CellOrdinates", {row3, cell_row}, 1, "plot takes real double arrays; argument 2 is cell."},
        RefusalCase{"NameBeforeData", {word, row3}, 1, "plot needs data before any property name."},
        RefusalCase{"NotASpecAndNoValue",
                    {row3, row3, word},
                    1,
                    "plot: argument 3, 'abc', is neither a line specification nor a property name."},
        RefusalCase{"NotASpecBeforeAPair",
                    {row3, row3, word, line_width, one},
                    1,
                    "plot: argument 3, 'abc', is neither a line specification nor a property name."},
        RefusalCase{"NameWithoutValue",
                    {row3, row3, line_width},
                    1,
                    "plot takes property names each followed by its value; argument 3 has none."},
        RefusalCase{"ValueWithoutName",
                    {row3, row3, line_width, two_by_three, row3},
                    1,
                    "plot takes property names each followed by its value; argument 5 has none."},
        RefusalCase{"NameNotText",
                    {row3, row3, line_width, one, cell_row, one},
                    1,
                    "plot: argument 5 is neither a line specification nor a property name."},
        RefusalCase{"UnknownProperty", {row3, row3, shading, row3}, 1, "A line has no property \"Shading\"."},
        RefusalCase{
            "BadWidth", {row3, row3, spec, line_width, word}, 1, "\"LineWidth\" must be one positive finite number."},
        RefusalCase{"MatrixAbscissa", {square, square}, 1, "plot takes a vector as its abscissa, not a 2-by-2 array."},
        RefusalCase{
            "PagedOrdinates", {row3, pages}, 1, "plot takes vectors and matrices; argument 2 is a 1-by-3-by-2 array."},
        RefusalCase{"NoMatchingSide",
                    {row4, two_by_three},
                    1,
                    "plot: the 2-by-3 ordinates have neither 4 columns nor rows to match the abscissa."}),
    [](const auto& info) { return std::string(info.param.name); });

class Plotting : public FreshFigures {};

TEST_F(Plotting, GivesTheHandlesAlsoWhenNoResultIsRequested) {
  ArrayPtr x = row3();
  ArrayPtr y = two_by_three();
  // With nlhs at 0 the first result slot is still filled, as plug-in hosts do for a value that may
  // be shown or dropped.
  ArrayPtr handles = plot(x.get(), y.get(), 0);
  ASSERT_NE(handles, nullptr);
  EXPECT_EQ(real_of(handles.get()), real_of(property(first_axes().handle, "Children").get()));
}

TEST_F(Plotting, ReplacesTheLinesOfTheCurrentAxes) {
  ArrayPtr x = row3();
  ArrayPtr y = two_by_three();
  ArrayPtr first = plot(x.get(), y.get());
  // Copied as a number before the second plot, to show afterwards that the axes were kept and not
  // made anew.
  const double axes = first_axes().handle;
  ArrayPtr second = plot(x.get(), y.get());

  EXPECT_EQ(open_figures().size(), 1u);
  EXPECT_EQ(first_axes().handle, axes);
  for (double old : real_of(first.get())) {
    EXPECT_EQ(property(old, "LineWidth"), nullptr) << "a replaced line is gone";
    for (double now : real_of(second.get())) EXPECT_NE(old, now) << "handles are never reused";
  }
  EXPECT_EQ(first_axes().lines.size(), 2u);
  EXPECT_EQ(first_axes().lines[0].color, graphics::default_line_colors()[0]) << "colours start over";
}

TEST_F(Plotting, LinesStartHalfAPointWideInColoursTakenInTurn) {
  const std::size_t colors = graphics::default_line_colors().size();
  // Equal colours would fall together in the set, so its size equals the palette's only when no
  // colour occurs twice.
  std::set<std::vector<double>> distinct;
  for (std::size_t k = 0; k < colors; ++k) {
    const graphics::Rgb c = graphics::default_line_colors()[k];
    distinct.insert({c.red, c.green, c.blue});
  }
  EXPECT_EQ(distinct.size(), colors);

  // One abscissa matches the single column of the ordinates, so every row becomes a line of one
  // point. That gives two lines more than there are colours, and the last two must take colours 0
  // and 1 again.
  ArrayPtr x = doubles({1, 1}, {0});
  ArrayPtr y = doubles({colors + 2, 1}, std::vector<double>(colors + 2, 1.0));
  ArrayPtr handles = plot(x.get(), y.get());
  const auto& lines = first_axes().lines;
  ASSERT_EQ(lines.size(), colors + 2);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    EXPECT_EQ(lines[k].color, graphics::default_line_colors()[k % colors]) << "line " << k;
    EXPECT_EQ(real_of(property(lines[k].handle, "LineWidth").get()), std::vector<double>{0.5});
  }
}

TEST_F(Plotting, FigureOpensANewCurrentFigureWithTheLowestFreeNumber) {
  ArrayPtr x = row3();
  ArrayPtr y = two_by_three();
  plot(x.get(), y.get());
  mxArray* number = nullptr;
  call_figure(1, &number, 0, nullptr);
  EXPECT_EQ(real_of(ArrayPtr(number).get()), std::vector<double>{2});
  // Goes to figure 2, which the call to figure made current. A row against itself gives one line,
  // which tells the two figures apart by their line counts.
  ArrayPtr one_line = plot(x.get(), x.get());

  ASSERT_EQ(open_figures().size(), 2u);
  EXPECT_EQ(first_axes().lines.size(), 2u) << "figure 1 keeps its lines";
  EXPECT_EQ(open_figures().at(2).axes.front().lines.size(), 1u);
  EXPECT_EQ(real_of(property(2, "Children").get()), std::vector<double>{open_figures().at(2).axes.front().handle});

  graphics::close_all_figures();
  EXPECT_TRUE(open_figures().empty());
  // The array of handles belongs to the test, so the old number can still be read after the figure
  // is closed, but it no longer leads to an object.
  EXPECT_EQ(property(real_of(one_line.get())[0], "Type"), nullptr) << "closing forgets every object";
  call_figure(0, &number, 0, nullptr);
  EXPECT_EQ(real_of(ArrayPtr(number).get()), std::vector<double>{1});
  mxArray* two[2] = {number, number};
  EXPECT_EQ(raised([&] { call_figure(1, &number, 2, two); }), "figure takes at most one argument, not 2.");
}

}  // namespace
}  // namespace mexhost::testing
