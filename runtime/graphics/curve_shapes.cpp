// The host functions that draw a curve in another shape: stairs, a step at
// each point, and area, the region between the curve and 0, filled.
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

}  // namespace mexhost::graphics
