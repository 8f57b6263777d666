// The host functions that add lines apart from plot: line, which adds to the
// current axes whatever hold says, scatter, which plots markers only, and
// text, which adds words at a point.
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

// A real double vector's values, or the function's refusal naming the argument.
std::vector<double> vector_or_raise(const mxArray* a, const char* function, int k) {
  std::optional<std::vector<double>> v = real_values(a);
  if (!v || mxGetNumberOfDimensions_730(a) != 2 || (mxGetM(a) > 1 && mxGetN(a) > 1))
    raise(std::string(function) + ": argument " + std::to_string(k + 1) + " must be a real double vector.");
  return *v;
}

// Sets the name and value pairs from argument k on on every line.
void set_pairs(std::vector<Line>& lines, int k, int nrhs, mxArray* prhs[], const char* function) {
  if ((nrhs - k) % 2 != 0)
    raise(std::string(function) + " takes property names each followed by its value; argument " + std::to_string(nrhs) +
          " has none.");
  for (; k < nrhs; k += 2) {
    const std::optional<std::string> name = text_value(prhs[k]);
    if (!name) raise(std::string(function) + ": argument " + std::to_string(k + 1) + " must be a property name.");
    for (Line& line : lines) set_line_property(line, *name, prhs[k + 1]);
  }
}

}  // namespace

void line(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  check_counts("line", nrhs, 2, kAnyCount);
  Line made;
  int k = 0;
  if (!mxIsChar(prhs[0])) {
    made.x = vector_or_raise(prhs[0], "line", 0);
    made.y = vector_or_raise(prhs[1], "line", 1);
    if (made.x.size() != made.y.size())
      raise("line takes as many ordinates as abscissae; there are " + std::to_string(made.x.size()) + " and " +
            std::to_string(made.y.size()) + ".");
    k = 2;
  }
  const std::span<const Rgb> colors = default_line_colors();
  const Axes* axes = open_current_axes();
  made.color = colors[(axes == nullptr ? 0 : axes->lines.size()) % colors.size()];
  std::vector<Line> lines{std::move(made)};
  set_pairs(lines, k, nrhs, prhs, "line");
  mxArray* result = number_array(0);  // before any change, as it may raise
  *mxGetPr(result) = add_lines(std::move(lines)).front();
  plhs[0] = result;
}

void scatter(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  check_counts("scatter", nrhs, 2, kAnyCount);
  Line made;
  made.x = vector_or_raise(prhs[0], "scatter", 0);
  made.y = vector_or_raise(prhs[1], "scatter", 1);
  if (made.x.size() != made.y.size())
    raise("scatter takes as many ordinates as abscissae; there are " + std::to_string(made.x.size()) + " and " +
          std::to_string(made.y.size()) + ".");
  made.style = "none";
  made.marker = "o";
  const std::span<const Rgb> colors = default_line_colors();
  made.color = colors[lines_kept_by_next_plot() % colors.size()];
  int k = 2;
  // The size, as the area of each marker in square points, the same for all.
  if (k < nrhs && !mxIsChar(prhs[k])) {
    std::optional<std::vector<double>> area = real_values(prhs[k]);
    if (!area || area->size() > 1 || (area->size() == 1 && !(std::isfinite((*area)[0]) && (*area)[0] > 0)))
      raise("scatter takes one marker area for all points, a positive number of square points.");
    if (area->size() == 1) made.marker_size = std::sqrt((*area)[0]);
    ++k;
  }
  std::vector<Line> lines{std::move(made)};
  // The colour: [r g b] or a colour's letter or name.
  if (k < nrhs) {
    const std::optional<std::string> text = text_value(prhs[k]);
    if (!text || color_named(*text)) {
      set_line_property(lines[0], "Color", prhs[k]);
      ++k;
    }
  }
  bool filled = false;
  for (; k < nrhs; ++k) {
    const std::optional<std::string> text = text_value(prhs[k]);
    if (text == "filled") {
      filled = true;
    } else if (text && is_marker(*text) && *text != "none") {
      lines[0].marker = *text;
    } else {
      break;
    }
  }
  set_pairs(lines, k, nrhs, prhs, "scatter");
  if (filled && !lines[0].marker_face) lines[0].marker_face = lines[0].color;
  mxArray* result = number_array(0);
  *mxGetPr(result) = add_plotted_lines(std::move(lines)).front();
  plhs[0] = result;
}

void text(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  check_counts("text", nrhs, 3, kAnyCount);
  Line made;
  made.type = "text";
  made.style = "none";
  made.color = Rgb{0, 0, 0};
  for (int k = 0; k < 2; ++k) {
    const std::optional<std::vector<double>> v = real_values(prhs[k]);
    if (!v || v->size() != 1 || !std::isfinite((*v)[0]))
      raise("text takes the point as two finite numbers, then the words.");
    (k == 0 ? made.x : made.y) = *v;
  }
  const std::optional<std::string> words = text_value(prhs[2]);
  if (!words) raise("text takes its words as text, after the point.");
  made.text = *words;
  std::vector<Line> texts{std::move(made)};
  set_pairs(texts, 3, nrhs, prhs, "text");
  mxArray* result = number_array(0);
  *mxGetPr(result) = add_text(std::move(texts[0]));
  plhs[0] = result;
}

}  // namespace mexhost::graphics
