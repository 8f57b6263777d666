// The host functions that draw filled shapes: bar and barh, whose series are
// outlines of bars, and fill and patch, which fill a polygon.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics_host_functions.h"
#include "graphics_objects.h"
#include "graphics_properties.h"
#include "graphics_registry.h"
#include "graphics_values.h"
#include "line_spec.h"
#include "mx_host.h"

namespace mexhost::graphics {

namespace {

constexpr double kDefaultBarWidth = 0.8;  // of the least spacing of the groups

bool is_real_matrix(const mxArray* a) {
  return mxIsDouble(a) && !mxIsComplex(a) && mxGetNumberOfDimensions_730(a) == 2;
}

bool is_vector_shape(const mxArray* a) { return mxGetM(a) <= 1 || mxGetN(a) <= 1; }

std::vector<double> values_of(const mxArray* a) {
  const double* data = mxGetPr(a);
  return std::vector<double>(data, data + mxGetNumberOfElements(a));
}

// Sets the name and value pairs from argument k on on every shape.
void set_pairs(std::vector<Line>& shapes, int k, int nrhs, mxArray* prhs[], const char* function) {
  if ((nrhs - k) % 2 != 0)
    raise(std::string(function) + " takes property names each followed by its value; argument " + std::to_string(nrhs) +
          " has none.");
  for (; k < nrhs; k += 2) {
    const std::optional<std::string> name = text_value(prhs[k]);
    if (!name) raise(std::string(function) + ": argument " + std::to_string(k + 1) + " must be a property name.");
    for (Line& shape : shapes) set_line_property(shape, *name, prhs[k + 1]);
  }
}

void give_handles(mxArray* plhs[], std::vector<Line> shapes) {
  mxArray* result = mxCreateDoubleMatrix_730(shapes.size(), 1, mxREAL);  // before any change, as it may raise
  const std::vector<double> handles = add_plotted_lines(std::move(shapes));
  std::copy(handles.begin(), handles.end(), mxGetPr(result));
  plhs[0] = result;
}

// A shape filled with the next default colour, edged in black.
Line filled_shape(const char* type, std::size_t index) {
  const std::span<const Rgb> colors = default_line_colors();
  Line shape;
  shape.type = type;
  shape.color = Rgb{0, 0, 0};
  shape.face = colors[(lines_kept_by_next_plot() + index) % colors.size()];
  return shape;
}

// bar and barh: the groups' positions and heights (one column per series),
// a width, a colour, then name and value pairs.
void bars(const char* function, bool horizontal, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  check_counts(function, nrhs, 1, kAnyCount);
  int k = 0;
  std::vector<const mxArray*> numbers;
  while (k < nrhs && !mxIsChar(prhs[k]) && numbers.size() < 3) numbers.push_back(prhs[k++]);
  for (std::size_t j = 0; j < numbers.size(); ++j)
    if (!is_real_matrix(numbers[j]))
      raise(std::string(function) + ": argument " + std::to_string(j + 1) + " must be a real double matrix.");
  // bar(y), bar(y, width), bar(x, y), bar(x, y, width): a scalar after the heights is the width.
  double width = kDefaultBarWidth;
  if (numbers.size() >= 2 && mxGetNumberOfElements(numbers.back()) == 1 &&
      (numbers.size() == 3 || mxGetNumberOfElements(numbers[0]) != 1)) {
    width = *mxGetPr(numbers.back());
    numbers.pop_back();
    if (!(std::isfinite(width) && width > 0)) raise(std::string(function) + " takes a bar width above 0.");
  }
  const mxArray* heights = numbers.back();
  // A vector is one series; a matrix has a group per row and a series per column.
  const bool one_series = is_vector_shape(heights);
  const std::size_t groups = one_series ? mxGetNumberOfElements(heights) : mxGetM(heights);
  const std::size_t series = one_series ? 1 : mxGetN(heights);
  std::vector<double> positions;
  if (numbers.size() == 2) {
    if (!is_vector_shape(numbers[0]) || mxGetNumberOfElements(numbers[0]) != groups)
      raise(std::string(function) + " takes one position per group of bars; there are " +
            std::to_string(mxGetNumberOfElements(numbers[0])) + " for " + std::to_string(groups) + ".");
    positions = values_of(numbers[0]);
  } else {
    for (std::size_t g = 0; g < groups; ++g) positions.push_back(static_cast<double>(g + 1));
  }
  // The least spacing of distinct positions; 1 when there are none.
  double spacing = INFINITY;
  std::vector<double> sorted = positions;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t g = 1; g < sorted.size(); ++g)
    if (sorted[g] > sorted[g - 1]) spacing = std::min(spacing, sorted[g] - sorted[g - 1]);
  if (!std::isfinite(spacing)) spacing = 1;
  const double group_width = width * spacing, bar_width = series > 1 ? group_width / series : group_width;

  std::vector<Line> shapes;
  const double* data = mxGetPr(heights);
  for (std::size_t s = 0; s < series; ++s) {
    Line shape = filled_shape("bar", s);
    for (std::size_t g = 0; g < groups; ++g) {
      const double height = one_series ? data[g] : data[g + s * groups];
      // Side by side across the group, the series in order.
      const double centre = positions[g] - group_width / 2 + bar_width * (static_cast<double>(s) + 0.5);
      const double low = centre - bar_width / 2, high = centre + bar_width / 2;
      const double across[] = {low, low, high, high, low, NAN};
      const double along[] = {0, height, height, 0, 0, NAN};
      for (int c = 0; c < 6; ++c) {
        shape.x.push_back(horizontal ? along[c] : across[c]);
        shape.y.push_back(horizontal ? across[c] : along[c]);
      }
    }
    shapes.push_back(std::move(shape));
  }
  if (k < nrhs) {
    const std::optional<std::string> text = text_value(prhs[k]);
    if (std::optional<Rgb> color = text ? color_named(*text) : std::nullopt) {
      for (Line& shape : shapes) shape.face = color;
      ++k;
    }
  }
  set_pairs(shapes, k, nrhs, prhs, function);
  give_handles(plhs, std::move(shapes));
}

// fill(x, y, c) and patch(x, y, c): the polygon through the points, closed,
// filled with colour c (a letter, a name or [r g b]); fill draws as plot does,
// patch adds to the axes whatever hold says.
void fill_polygon(const char* function, bool add, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  check_counts(function, nrhs, 3, kAnyCount);
  for (int j = 0; j < 2; ++j)
    if (!is_real_matrix(prhs[j]) || !is_vector_shape(prhs[j]))
      raise(std::string(function) + ": argument " + std::to_string(j + 1) + " must be a real double vector.");
  if (mxGetNumberOfElements(prhs[0]) != mxGetNumberOfElements(prhs[1]))
    raise(std::string(function) + " takes as many ordinates as abscissae.");
  std::vector<Line> shapes{filled_shape("patch", 0)};
  shapes[0].x = values_of(prhs[0]);
  shapes[0].y = values_of(prhs[1]);
  // The outline is drawn closed, back to its first point.
  if (!shapes[0].x.empty()) {
    shapes[0].x.push_back(shapes[0].x.front());
    shapes[0].y.push_back(shapes[0].y.front());
  }
  set_line_property(shapes[0], "FaceColor", prhs[2]);
  set_pairs(shapes, 3, nrhs, prhs, function);
  if (!add) return give_handles(plhs, std::move(shapes));
  mxArray* result = number_array(0);
  *mxGetPr(result) = add_lines(std::move(shapes)).front();
  plhs[0] = result;
}

}  // namespace

void bar(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) { bars("bar", false, plhs, nrhs, prhs); }
void barh(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) { bars("barh", true, plhs, nrhs, prhs); }

void fill(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) { fill_polygon("fill", false, plhs, nrhs, prhs); }
void patch(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) { fill_polygon("patch", true, plhs, nrhs, prhs); }

}  // namespace mexhost::graphics
