#include "graphics_host_functions.h"

#include <algorithm>
#include <string>
#include <vector>

#include "mx_host.h"
#include "graphics_objects.h"

namespace mexhost::graphics {

namespace {

bool is_vector_shape(const mxArray* a) {
  return mxGetNumberOfDimensions_730(a) == 2 && (mxGetM(a) <= 1 || mxGetN(a) <= 1);
}

void check_result_count(int nlhs, const char* name) {
  if (nlhs > 1) raise(std::string(name) + " gives one result, not " + std::to_string(nlhs) + ".");
}

// The ordinate vectors of Y: its rows when it has n columns, else its columns.
std::vector<std::vector<double>> ordinate_vectors(const mxArray* y, size_t n) {
  const size_t rows = mxGetM(y), columns = mxGetN(y);
  const double* data = mxGetPr(y);
  std::vector<std::vector<double>> vectors;
  if (columns == n) {
    vectors.assign(rows, std::vector<double>(n));
    for (size_t j = 0; j < n; ++j)
      for (size_t i = 0; i < rows; ++i) vectors[i][j] = data[i + j * rows];
  } else {
    vectors.reserve(columns);
    for (size_t j = 0; j < columns; ++j) vectors.emplace_back(data + j * rows, data + (j + 1) * rows);
  }
  return vectors;
}

}  // namespace

void plot(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  check_result_count(nlhs, "plot");
  if (nrhs != 2)
    raise("plot takes two arguments, an abscissa vector and an ordinate matrix, not " + std::to_string(nrhs) + ".");
  for (int k = 0; k < 2; ++k) {
    const mxArray* a = prhs[k];
    if (!mxIsDouble(a) || mxIsComplex(a))
      raise("plot takes real double arrays; argument " + std::to_string(k + 1) + " is " +
            (mxIsComplex(a) ? "complex " : "") + class_name_of(a) + ".");
  }
  const mxArray* x = prhs[0];
  const mxArray* y = prhs[1];
  if (!is_vector_shape(x)) raise("plot takes a vector as its abscissa, not a " + shape_text(x, "-by-") + " array.");
  if (mxGetNumberOfDimensions_730(y) != 2)
    raise("plot takes a matrix as its ordinates, not a " + shape_text(y, "-by-") + " array.");
  const size_t n = mxGetNumberOfElements(x);
  if (mxGetN(y) != n && mxGetM(y) != n)
    raise("plot: the " + shape_text(y, "-by-") + " ordinates have neither " + std::to_string(n) +
          " columns nor rows to match the abscissa.");

  std::vector<std::vector<double>> ys = ordinate_vectors(y, n);
  const double* x_data = mxGetPr(x);
  mxArray* handles = mxCreateDoubleMatrix_730(ys.size(), 1, mxREAL);
  std::vector<double> line_handles = replace_current_lines(std::vector<double>(x_data, x_data + n), std::move(ys));
  std::copy(line_handles.begin(), line_handles.end(), mxGetPr(handles));
  plhs[0] = handles;
}

void figure(int nlhs, mxArray* plhs[], int nrhs, mxArray* /*prhs*/[]) {
  check_result_count(nlhs, "figure");
  if (nrhs != 0) raise("figure takes no arguments, not " + std::to_string(nrhs) + ".");
  mxArray* number = mxCreateDoubleMatrix_730(1, 1, mxREAL);  // first, as it may raise
  *mxGetPr(number) = new_figure().handle;
  plhs[0] = number;
}

constexpr HostFunctionEntry kHostFunctions[] = {{"plot", plot}, {"figure", figure}};

std::span<const HostFunctionEntry> host_functions() { return kHostFunctions; }

}  // namespace mexhost::graphics
