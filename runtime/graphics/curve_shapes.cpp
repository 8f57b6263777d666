// The host functions that draw a curve in another shape: stairs, a step at
// each point, area, the region between the curve and 0, filled, and
// errorbar, the curve with a bar over each point's error.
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

struct Curve {
  std::vector<double> x, y;
  int next = 0;  // the argument after the data
};

// f(y) or f(x, y): vectors of one length, y alone drawn against 1, 2, ...
Curve curve_or_raise(const char* function, int nrhs, mxArray* prhs[]) {
  auto vector_at = [&](int k) {
    const std::optional<std::vector<double>> v = real_values(prhs[k]);
    if (!v || mxGetNumberOfDimensions_730(prhs[k]) != 2 || (mxGetM(prhs[k]) > 1 && mxGetN(prhs[k]) > 1))
      raise(std::string(function) + ": argument " + std::to_string(k + 1) + " must be a real double vector.");
    return *v;
  };
  Curve c;
  if (nrhs >= 2 && !mxIsChar(prhs[1])) {
    c.x = vector_at(0);
    c.y = vector_at(1);
    c.next = 2;
    if (c.x.size() != c.y.size())
      raise(std::string(function) + " takes as many ordinates as abscissae; there are " + std::to_string(c.x.size()) +
            " and " + std::to_string(c.y.size()) + ".");
  } else {
    c.y = vector_at(0);
    for (std::size_t i = 0; i < c.y.size(); ++i) c.x.push_back(static_cast<double>(i + 1));
    c.next = 1;
  }
  return c;
}

// A line specification, then name and value pairs, on the shape.
void style_or_raise(Line& shape, const char* function, int k, int nrhs, mxArray* prhs[]) {
  if (k < nrhs && mxIsChar(prhs[k])) {
    const std::optional<std::string> text = text_value(prhs[k]);
    if (std::optional<LineSpec> spec = text ? parse_line_spec(*text) : std::nullopt) {
      apply_line_spec(shape, *spec);
      ++k;
    }
  }
  if ((nrhs - k) % 2 != 0)
    raise(std::string(function) + " takes property names each followed by its value; argument " + std::to_string(nrhs) +
          " has none.");
  for (; k < nrhs; k += 2) {
    const std::optional<std::string> name = text_value(prhs[k]);
    if (!name) raise(std::string(function) + ": argument " + std::to_string(k + 1) + " must be a property name.");
    set_line_property(shape, *name, prhs[k + 1]);
  }
}

void draw(mxArray* plhs[], Line shape) {
  mxArray* result = number_array(0);  // before any change, as it may raise
  std::vector<Line> shapes;
  shapes.push_back(std::move(shape));
  *mxGetPr(result) = add_plotted_lines(std::move(shapes)).front();
  plhs[0] = result;
}

Rgb next_color() {
  const std::span<const Rgb> colors = default_line_colors();
  return colors[lines_kept_by_next_plot() % colors.size()];
}

}  // namespace

void stairs(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  check_counts("stairs", nrhs, 1, kAnyCount);
  const Curve c = curve_or_raise("stairs", nrhs, prhs);
  Line steps;
  steps.color = next_color();
  // Level from each point to the next one's abscissa, then up or down to it.
  for (std::size_t i = 0; i < c.x.size(); ++i) {
    if (i > 0) {
      steps.x.push_back(c.x[i]);
      steps.y.push_back(c.y[i - 1]);
    }
    steps.x.push_back(c.x[i]);
    steps.y.push_back(c.y[i]);
  }
  style_or_raise(steps, "stairs", c.next, nrhs, prhs);
  draw(plhs, std::move(steps));
}

void area(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  check_counts("area", nrhs, 1, kAnyCount);
  const Curve c = curve_or_raise("area", nrhs, prhs);
  Line region;
  region.type = "area";
  region.color = Rgb{0, 0, 0};
  region.face = next_color();
  // Down to 0 at both ends, so that the outline closes along the axis.
  if (!c.x.empty()) {
    region.x.push_back(c.x.front());
    region.y.push_back(0);
  }
  region.x.insert(region.x.end(), c.x.begin(), c.x.end());
  region.y.insert(region.y.end(), c.y.begin(), c.y.end());
  if (!c.x.empty()) {
    region.x.insert(region.x.end(), {c.x.back(), c.x.front()});
    region.y.insert(region.y.end(), {0, 0});
  }
  style_or_raise(region, "area", c.next, nrhs, prhs);
  draw(plhs, std::move(region));
}

void errorbar(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  check_counts("errorbar", nrhs, 2, kAnyCount);
  // errorbar(y, e), errorbar(x, y, e), errorbar(x, y, below, above): the
  // numeric arguments before any text.
  int numbers = 0;
  while (numbers < nrhs && numbers < 4 && !mxIsChar(prhs[numbers])) ++numbers;
  if (numbers < 2) raise("errorbar takes the values and their errors: errorbar(x, y, e).");
  Curve c = curve_or_raise("errorbar", numbers == 2 ? 1 : 2, prhs);
  auto errors_at = [&](int k) {
    const std::optional<std::vector<double>> v = real_values(prhs[k]);
    if (!v || (v->size() != c.y.size() && v->size() != 1))
      raise("errorbar takes one error per value, or one for all, as real doubles.");
    return v->size() == 1 ? std::vector<double>(c.y.size(), (*v)[0]) : *v;
  };
  const std::vector<double> below = errors_at(numbers == 2 ? 1 : 2);
  const std::vector<double> above = numbers == 4 ? errors_at(3) : below;
  Line curve;
  curve.color = next_color();
  curve.x = c.x;
  curve.y = c.y;
  style_or_raise(curve, "errorbar", numbers, nrhs, prhs);
  // The bars, with caps a fiftieth of the abscissae's range wide, in the curve's colour and width.
  Line bars;
  bars.color = curve.color;
  bars.width = curve.width;
  bars.in_legend = false;
  double low = INFINITY, high = -INFINITY;
  for (double v : c.x) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  const double cap = high > low ? (high - low) / 100 : 0.1;
  for (std::size_t i = 0; i < c.x.size(); ++i) {
    const double x = c.x[i], bottom = c.y[i] - below[i], top = c.y[i] + above[i];
    bars.x.insert(bars.x.end(), {x, x, NAN, x - cap, x + cap, NAN, x - cap, x + cap, NAN});
    bars.y.insert(bars.y.end(), {bottom, top, NAN, bottom, bottom, NAN, top, top, NAN});
  }
  mxArray* result = number_array(0);  // before any change, as it may raise
  std::vector<Line> lines;
  lines.push_back(std::move(curve));
  lines.push_back(std::move(bars));
  *mxGetPr(result) = add_plotted_lines(std::move(lines)).front();
  plhs[0] = result;
}

}  // namespace mexhost::graphics
