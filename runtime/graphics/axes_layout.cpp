// The host functions that place axes on a figure: subplot, which lays them
// out in a grid, and axes, which makes them or makes them current.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "graphics_host_functions.h"
#include "graphics_objects.h"
#include "graphics_registry.h"
#include "graphics_values.h"
#include "mx_host.h"

namespace mexhost::graphics {

namespace {

constexpr double kRegionTolerance = 1e-9;  // fractions of the figure closer than this are the same

bool whole_from_one(double v) { return v >= 1 && v <= 1e6 && std::floor(v) == v; }

// One whole number from 1 up, or the function's refusal naming what it is.
int count_or_raise(const mxArray* a, const char* what) {
  std::optional<std::vector<double>> v = real_values(a);
  if (!v || v->size() != 1 || !whole_from_one((*v)[0]))
    raise(std::string("subplot takes the ") + what + " as one whole number from 1 up.");
  return static_cast<int>((*v)[0]);
}

// The region of the grid's cells numbered along the rows from the top left,
// the smallest that holds them all.
Region cells_region(int rows, int columns, const std::vector<double>& cells) {
  double left = 1, right = 0, bottom = 1, top = 0;
  for (double cell : cells) {
    if (!whole_from_one(cell) || cell > static_cast<double>(rows) * columns)
      raise("subplot: a " + std::to_string(rows) + "-by-" + std::to_string(columns) + " grid has cells 1 to " +
            std::to_string(rows * columns) + ".");
    const int index = static_cast<int>(cell) - 1, row = index / columns, column = index % columns;
    left = std::min(left, static_cast<double>(column) / columns);
    right = std::max(right, static_cast<double>(column + 1) / columns);
    top = std::max(top, 1 - static_cast<double>(row) / rows);
    bottom = std::min(bottom, 1 - static_cast<double>(row + 1) / rows);
  }
  return Region{left, bottom, right - left, top - bottom};
}

bool same_region(const Region& a, const Region& b) {
  return std::abs(a.left - b.left) < kRegionTolerance && std::abs(a.bottom - b.bottom) < kRegionTolerance &&
         std::abs(a.width - b.width) < kRegionTolerance && std::abs(a.height - b.height) < kRegionTolerance;
}

bool overlap(const Region& a, const Region& b) {
  const double across = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
  const double up = std::min(a.bottom + a.height, b.bottom + b.height) - std::max(a.bottom, b.bottom);
  return across > kRegionTolerance && up > kRegionTolerance;
}

// The region axes take: their box when set by hand, else their part.
Region taken(const Axes& a) { return a.box.value_or(a.outer); }

Axes& make_current(Axes& a) {
  select_figure(static_cast<int>(a.parent)).current_axes = a.handle;
  mark_changed();
  return a;
}

// The open axes of that handle, or the function's refusal.
Axes& axes_or_raise(const mxArray* a, const char* function) {
  std::optional<std::vector<double>> v = real_values(a);
  const Object object = v && v->size() == 1 ? find_object((*v)[0]) : Object{};
  if (Axes* const* found = std::get_if<Axes*>(&object)) return **found;
  raise(std::string(function) + " takes the handle of open axes.");
}

// The handle as the function's result; made before the change it follows, as
// making it may raise, and after every check, as a refused call outside any
// call would leave it to no one.
void give(mxArray* plhs[], mxArray* result, const Axes& a) {
  *mxGetPr(result) = a.handle;
  plhs[0] = result;
}

}  // namespace

void subplot(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  check_counts("subplot", nrhs, 1, 3);
  if (nrhs == 2) raise("subplot takes the rows, columns and cell: subplot(m, n, p).");
  if (nrhs == 1 && !mxIsChar(prhs[0])) {
    std::optional<std::vector<double>> v = real_values(prhs[0]);
    if (v && v->size() == 1 && !(whole_from_one((*v)[0]) && (*v)[0] >= 111 && (*v)[0] <= 999)) {
      // Not a three-digit grid: the handle of axes to make current.
      Axes& chosen = axes_or_raise(prhs[0], "subplot");
      return give(plhs, number_array(0), make_current(chosen));
    }
  }
  int rows = 0, columns = 0;
  std::vector<double> cells;
  if (nrhs == 1) {
    std::optional<std::vector<double>> v = real_values(prhs[0]);
    if (!v || v->size() != 1) raise("subplot takes the rows, columns and cell: subplot(m, n, p) or subplot(mnp).");
    const int digits = static_cast<int>((*v)[0]);
    rows = digits / 100;
    columns = digits / 10 % 10;
    cells = {static_cast<double>(digits % 10)};
    if (rows == 0 || columns == 0 || cells[0] == 0)
      raise("subplot(mnp) takes three digits from 1 to 9: rows, columns and cell.");
  } else {
    rows = count_or_raise(prhs[0], "rows");
    columns = count_or_raise(prhs[1], "columns");
    std::optional<std::vector<double>> v = real_values(prhs[2]);
    if (!v || v->empty()) raise("subplot takes the cell as a whole number, or a vector of cells to span.");
    cells = *v;
  }
  const Region region = cells_region(rows, columns, cells);
  mxArray* result = number_array(0);
  Figure& figure = current_figure();
  for (Axes& existing : figure.axes)
    if (!existing.box && same_region(existing.outer, region)) return give(plhs, result, make_current(existing));
  // New axes take the place of those they would overlap.
  figure.axes.remove_if([&](const Axes& existing) { return overlap(taken(existing), region); });
  give(plhs, result, add_axes(region));
}

void axes_function(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  check_counts("axes", nrhs, 0, 2);
  if (nrhs == 1) {
    Axes& chosen = axes_or_raise(prhs[0], "axes");
    return give(plhs, number_array(0), make_current(chosen));
  }
  std::optional<Region> box;
  if (nrhs == 2) {
    std::string name = text_value(prhs[0]).value_or("");
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::optional<std::vector<double>> v = real_values(prhs[1]);
    if (name != "position") raise("axes takes 'Position' and [left bottom width height] as its only option.");
    if (!v || v->size() != 4 || !std::all_of(v->begin(), v->end(), [](double d) { return std::isfinite(d); }) ||
        !((*v)[2] > 0 && (*v)[3] > 0))
      raise(
          "axes: the position is [left bottom width height] in fractions of the figure, the width and height "
          "above 0.");
    box = Region{(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
  }
  mxArray* result = number_array(0);
  Axes& made = add_axes(Region{});
  made.box = box;
  give(plhs, result, made);
}

}  // namespace mexhost::graphics
