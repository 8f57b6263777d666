// The reference of a call from Python (bench/python_calls.py): a pybind11
// function of the same two arguments as the matmul plug-in, two NumPy
// matrices in, their product out, with nothing between them and the loops.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace {

using Matrix = py::array_t<double, py::array::f_style | py::array::forcecast>;

Matrix product(const Matrix& a, const Matrix& b) {
  const py::ssize_t m = a.shape(0), k = a.shape(1), n = b.shape(1);
  if (b.shape(0) != k) throw py::value_error("The inner dimensions differ.");
  Matrix c({m, n});
  double* out = c.mutable_data();
  const double* x = a.data();
  const double* y = b.data();
  for (py::ssize_t j = 0; j < n; ++j)
    for (py::ssize_t i = 0; i < m; ++i) {
      double sum = 0;
      for (py::ssize_t p = 0; p < k; ++p) sum += x[i + p * m] * y[p + j * k];
      out[i + j * m] = sum;
    }
  return c;
}

}  // namespace

PYBIND11_MODULE(bench_pybind, m) { m.def("product", &product, "The product of two matrices."); }
