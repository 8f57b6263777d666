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

// The outlines of bars from 0 to each height, one shape per series, side by
// side in each group at its position, together width of the least spacing of
// the positions wide.
std::vector<Line> bar_series(const std::vector<double>& positions, const std::vector<std::vector<double>>& heights,
                             double width, bool horizontal) {
  // The least spacing of distinct positions; 1 when there are none.
  double spacing = INFINITY;
  std::vector<double> sorted = positions;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t g = 1; g < sorted.size(); ++g)
    if (sorted[g] > sorted[g - 1]) spacing = std::min(spacing, sorted[g] - sorted[g - 1]);
  if (!std::isfinite(spacing)) spacing = 1;
  const double group_width = width * spacing, bar_width = group_width / static_cast<double>(heights.size());
  std::vector<Line> shapes;
  for (std::size_t s = 0; s < heights.size(); ++s) {
    Line shape = filled_shape("bar", s);
    for (std::size_t g = 0; g < positions.size(); ++g) {
      // Side by side across the group, the series in order.
      const double centre = positions[g] - group_width / 2 + bar_width * (static_cast<double>(s) + 0.5);
      const double low = centre - bar_width / 2, high = centre + bar_width / 2;
      const double across[] = {low, low, high, high, low, NAN};
      const double along[] = {0, heights[s][g], heights[s][g], 0, 0, NAN};
      for (int c = 0; c < 6; ++c) {
        shape.x.push_back(horizontal ? along[c] : across[c]);
        shape.y.push_back(horizontal ? across[c] : along[c]);
      }
    }
    shapes.push_back(std::move(shape));
  }
  return shapes;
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
  std::vector<std::vector<double>> series_heights(series);
  const double* data = mxGetPr(heights);
  for (std::size_t s = 0; s < series; ++s) series_heights[s].assign(data + s * groups, data + (s + 1) * groups);
  std::vector<Line> shapes = bar_series(positions, series_heights, width, horizontal);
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

// The counts of the finite values in each bin, and the bins' centres: n bins
// of equal width from the least value to the greatest (the last holding the
// greatest), or bins about given centres, each reaching half-way to its
// neighbours.
struct Histogram {
  std::vector<double> counts, centres;
};

Histogram histogram(const std::vector<double>& values, std::vector<double> centres, std::size_t bins) {
  std::vector<double> finite;
  for (double v : values)
    if (std::isfinite(v)) finite.push_back(v);
  if (centres.empty()) {
    double low = finite.empty() ? 0 : *std::min_element(finite.begin(), finite.end());
    double high = finite.empty() ? 1 : *std::max_element(finite.begin(), finite.end());
    if (low == high) {
      low -= 0.5;
      high += 0.5;
    }
    const double width = (high - low) / static_cast<double>(bins);
    for (std::size_t b = 0; b < bins; ++b) centres.push_back(low + width * (static_cast<double>(b) + 0.5));
  }
  std::vector<double> edges;  // between neighbouring centres
  for (std::size_t b = 1; b < centres.size(); ++b) edges.push_back(centres[b - 1] / 2 + centres[b] / 2);
  Histogram h{std::vector<double>(centres.size(), 0), centres};
  for (double v : finite) {
    // The first bin whose upper edge lies above the value; a value on an edge goes above it.
    const std::size_t bin = static_cast<std::size_t>(std::upper_bound(edges.begin(), edges.end(), v) - edges.begin());
    ++h.counts[bin];
  }
  return h;
}

}  // namespace

void hist(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  check_counts("hist", nrhs, 1, 2);
  if (!is_real_matrix(prhs[0]) || !is_vector_shape(prhs[0])) raise("hist takes the values as a real double vector.");
  std::vector<double> centres;
  std::size_t bins = 10;
  if (nrhs == 2) {
    if (!is_real_matrix(prhs[1]) || !is_vector_shape(prhs[1]) || mxGetNumberOfElements(prhs[1]) == 0)
      raise("hist takes the number of bins, or their centres, as real doubles.");
    const std::vector<double> second = values_of(prhs[1]);
    if (second.size() == 1) {
      if (!(second[0] >= 1 && second[0] <= 1e6 && std::floor(second[0]) == second[0]))
        raise("hist takes the number of bins as a whole number from 1 up.");
      bins = static_cast<std::size_t>(second[0]);
    } else {
      if (!std::is_sorted(second.begin(), second.end()) ||
          !std::all_of(second.begin(), second.end(), [](double c) { return std::isfinite(c); }))
        raise("hist takes the bins' centres finite and in increasing order.");
      centres = second;
    }
  }
  const Histogram h = histogram(values_of(prhs[0]), centres, bins);
  if (nlhs >= 1) {
    // The counts and centres, and no drawing.
    plhs[0] = row_array(h.counts);
    if (nlhs >= 2) plhs[1] = row_array(h.centres);
    return;
  }
  give_handles(plhs, bar_series(h.centres, {h.counts}, 1, false));
}

void bar(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) { bars("bar", false, plhs, nrhs, prhs); }
void barh(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) { bars("barh", true, plhs, nrhs, prhs); }

void fill(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) { fill_polygon("fill", false, plhs, nrhs, prhs); }
void patch(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) { fill_polygon("patch", true, plhs, nrhs, prhs); }

}  // namespace mexhost::graphics
