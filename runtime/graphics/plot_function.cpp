// plot: parsing its arguments into new lines, then drawing them; and its
// forms on logarithmic axes.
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

bool is_vector_shape(const mxArray* a) {
  return mxGetNumberOfDimensions_730(a) == 2 && (mxGetM(a) <= 1 || mxGetN(a) <= 1);
}

bool is_real_double(const mxArray* a) { return mxIsDouble(a) && !mxIsComplex(a); }

std::string argument_text(int k) { return "argument " + std::to_string(k + 1); }

void check_numeric(const mxArray* a, int k) {
  if (!is_real_double(a))
    raise("plot takes real double arrays; " + argument_text(k) + " is " + (mxIsComplex(a) ? "complex " : "") +
          class_name_of(a) + ".");
  if (mxGetNumberOfDimensions_730(a) != 2)
    raise("plot takes vectors and matrices; " + argument_text(k) + " is a " + shape_text(a, "-by-") + " array.");
}

std::vector<double> values_of(const mxArray* a) {
  const double* data = mxGetPr(a);
  return std::vector<double>(data, data + mxGetNumberOfElements(a));
}

std::vector<std::vector<double>> columns_of(const mxArray* y) {
  const size_t rows = mxGetM(y), columns = mxGetN(y);
  const double* data = mxGetPr(y);
  std::vector<std::vector<double>> vectors;
  for (size_t j = 0; j < columns; ++j) vectors.emplace_back(data + j * rows, data + (j + 1) * rows);
  return vectors;
}

// The ordinate vectors of Y against n abscissae: its rows when it has n
// columns, else its columns.
std::vector<std::vector<double>> ordinate_vectors(const mxArray* y, size_t n) {
  const size_t rows = mxGetM(y), columns = mxGetN(y);
  if (columns != n) return columns_of(y);
  const double* data = mxGetPr(y);
  std::vector<std::vector<double>> vectors(rows, std::vector<double>(n));
  for (size_t j = 0; j < n; ++j)
    for (size_t i = 0; i < rows; ++i) vectors[i][j] = data[i + j * rows];
  return vectors;
}

std::vector<double> counting(size_t n) {
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = static_cast<double>(i + 1);
  return x;
}

// The lines of one group of arguments: y alone, or x and Y.
void add_group(std::vector<Line>& lines, const mxArray* x, const mxArray* y) {
  if (x == nullptr) {
    if (is_vector_shape(y)) {
      lines.push_back(Line{});
      lines.back().y = values_of(y);
      lines.back().x = counting(lines.back().y.size());
      return;
    }
    for (std::vector<double>& column : columns_of(y)) {
      lines.push_back(Line{});
      lines.back().x = counting(column.size());
      lines.back().y = std::move(column);
    }
    return;
  }
  if (!is_vector_shape(x)) raise("plot takes a vector as its abscissa, not a " + shape_text(x, "-by-") + " array.");
  const size_t n = mxGetNumberOfElements(x);
  if (mxGetN(y) != n && mxGetM(y) != n)
    raise("plot: the " + shape_text(y, "-by-") + " ordinates have neither " + std::to_string(n) +
          " columns nor rows to match the abscissa.");
  const std::vector<double> abscissa = values_of(x);
  for (std::vector<double>& ordinates : ordinate_vectors(y, n)) {
    lines.push_back(Line{});
    lines.back().x = abscissa;
    lines.back().y = std::move(ordinates);
  }
}

}  // namespace

void plot(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  check_counts("plot", nrhs, 1, kAnyCount);
  // The new lines, made apart from the figures so that a refusal changes nothing.
  std::vector<Line> lines;
  // Default colours in turn after the lines the plot keeps; a specification
  // or a Color property overrides them.
  const std::span<const Rgb> colors = default_line_colors();
  const std::size_t kept = lines_kept_by_next_plot();
  int k = 0;
  while (k < nrhs && !mxIsChar(prhs[k])) {
    check_numeric(prhs[k], k);
    const bool pair = k + 1 < nrhs && !mxIsChar(prhs[k + 1]);
    if (pair) check_numeric(prhs[k + 1], k + 1);
    const std::size_t first = lines.size();
    add_group(lines, pair ? prhs[k] : nullptr, pair ? prhs[k + 1] : prhs[k]);
    for (std::size_t j = first; j < lines.size(); ++j) lines[j].color = colors[(kept + j) % colors.size()];
    k += pair ? 2 : 1;
    if (k < nrhs && mxIsChar(prhs[k])) {
      const std::optional<std::string> text = text_value(prhs[k]);
      if (std::optional<LineSpec> spec = text ? parse_line_spec(*text) : std::nullopt) {
        for (std::size_t j = first; j < lines.size(); ++j) apply_line_spec(lines[j], *spec);
        ++k;
      }
    }
  }
  if (k == 0) raise("plot needs data before any property name.");
  if ((nrhs - k) % 2 != 0) {
    // A text in a name's place that names no property is the likelier slip
    // than a value left out: plot(x, y, 'q').
    for (int j = k; j < nrhs; j += 2) {
      const std::optional<std::string> name = mxIsChar(prhs[j]) ? text_value(prhs[j]) : std::nullopt;
      if (name && !is_line_property(*name))
        raise("plot: " + argument_text(j) + ", '" + *name + "', is neither a line specification nor a property name.");
    }
    raise("plot takes property names each followed by its value; " + argument_text(nrhs - 1) + " has none.");
  }
  for (; k < nrhs; k += 2) {
    const std::optional<std::string> name = text_value(prhs[k]);
    if (!name) raise("plot: " + argument_text(k) + " is neither a line specification nor a property name.");
    for (Line& line : lines) set_line_property(line, *name, prhs[k + 1]);
  }
  mxArray* handles = mxCreateDoubleMatrix_730(lines.size(), 1, mxREAL);  // before any change, as it may raise
  std::vector<double> new_handles = add_plotted_lines(std::move(lines));
  std::copy(new_handles.begin(), new_handles.end(), mxGetPr(handles));
  plhs[0] = handles;
}

namespace {

// plot, then the current axes' scales: a log scale where asked, and the
// other as plot left it (linear unless hold kept the axes).
void plot_on_scales(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], bool x_log, bool y_log) {
  plot(nlhs, plhs, nrhs, prhs);
  Axes& axes = current_axes();
  axes.x_log = axes.x_log || x_log;
  axes.y_log = axes.y_log || y_log;
  mark_changed();
}

}  // namespace

void semilogx(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  plot_on_scales(nlhs, plhs, nrhs, prhs, true, false);
}
void semilogy(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  plot_on_scales(nlhs, plhs, nrhs, prhs, false, true);
}
void loglog(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  plot_on_scales(nlhs, plhs, nrhs, prhs, true, true);
}

}  // namespace mexhost::graphics
