// Polynomials and sampled data: conv, deconv, polyval, polyfit, roots,
// trapz, interp1, cov, corrcoef, histc, histcounts. Polynomials are rows of
// coefficients, the highest power first.
#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include "builtins.h"
#include "errors.h"
#include "linear_algebra.h"

namespace mexhost::lang {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The elements of a real array of numbers as doubles; name is the function's.
std::vector<double> values_of(const mxArray* x, const char* name) {
  if (!is_numeric_like(mxGetClassID(x)))
    throw RunError(std::string(name) + " takes numbers; this is a " + class_name_of(x) + " value.");
  if (mxIsComplex(x)) throw RunError(std::string(name) + " of complex values is not supported.");
  std::vector<double> v(mxGetNumberOfElements(x));
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(real_at(x, i));
  return v;
}

std::vector<double> vector_of(const mxArray* x, const char* name) {
  if (!is_vector(x) && !is_scalar(x) && mxGetNumberOfElements(x) != 0)
    throw RunError(std::string(name) + " takes vectors; this is " + shape_text(x) + ".");
  return values_of(x, name);
}

// A row, or a column when like is a column.
Value shaped_like(const mxArray* like, const std::vector<double>& v) {
  const bool column = mxGetN(like) == 1 && mxGetM(like) > 1;
  ArrayPtr out = make_array(mxDOUBLE_CLASS, column ? Dims{v.size(), 1} : Dims{1, v.size()});
  std::copy(v.begin(), v.end(), mxGetPr(out.get()));
  return share(std::move(out));
}

Value array_of(const Dims& dims, const std::vector<double>& v) {
  ArrayPtr out = make_array(mxDOUBLE_CLASS, dims);
  std::copy(v.begin(), v.end(), mxGetPr(out.get()));
  return share(std::move(out));
}

std::vector<double> convolution(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.empty() || b.empty()) return {};
  std::vector<double> c(a.size() + b.size() - 1, 0);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) c[i + j] += a[i] * b[j];
  return c;
}

// conv(a, b), conv(a, b, 'same' | 'valid'): the convolution of two vectors,
// the product of the polynomials they hold; a column when both are.
std::vector<Value> conv(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 3);
  const std::vector<double> a = vector_of(args[0].get(), "conv"), b = vector_of(args[1].get(), "conv");
  std::vector<double> c = convolution(a, b);
  if (args.size() == 3) {
    const std::string shape = text_argument(args[2], "The shape");
    if (shape == "same") {
      const std::size_t first = b.size() / 2;
      c = c.empty() ? c
                    : std::vector<double>(c.begin() + static_cast<long>(first),
                                          c.begin() + static_cast<long>(first + a.size()));
    } else if (shape == "valid") {
      c = a.size() >= b.size() && !b.empty() ? std::vector<double>(c.begin() + static_cast<long>(b.size() - 1),
                                                                   c.begin() + static_cast<long>(a.size()))
                                             : std::vector<double>{};
    } else if (shape != "full") {
      throw RunError("conv takes the shapes 'full', 'same' and 'valid'.");
    }
  }
  const bool columns = mxGetN(args[0].get()) == 1 && mxGetN(args[1].get()) == 1 && c.size() > 1;
  return {array_of(columns ? Dims{c.size(), 1} : Dims{1, c.size()}, c)};
}

// [q, r] = deconv(b, a): b = conv(a, q) + r, by long division.
std::vector<Value> deconv(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  std::vector<double> b = vector_of(args[0].get(), "deconv");
  const std::vector<double> a = vector_of(args[1].get(), "deconv");
  if (a.empty() || a[0] == 0) throw RunError("The divisor of deconv must begin with a coefficient that is not 0.");
  if (b.size() < a.size()) return {double_scalar(0), shaped_like(args[0].get(), b)};
  std::vector<double> q(b.size() - a.size() + 1);
  for (std::size_t k = 0; k < q.size(); ++k) {
    q[k] = b[k] / a[0];
    for (std::size_t j = 0; j < a.size(); ++j) b[k + j] -= q[k] * a[j];
  }
  for (std::size_t k = 0; k < q.size(); ++k) b[k] = 0;
  return {shaped_like(args[0].get(), q), shaped_like(args[0].get(), b)};
}

// polyval(p, x): the polynomial at each element of x, by Horner's rule;
// complex coefficients or points give complex values.
std::vector<Value> polyval(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  const mxArray* p = args[0].get();
  const mxArray* x = args[1].get();
  for (const mxArray* a : {p, x})
    if (!is_numeric_like(mxGetClassID(a)))
      throw RunError(std::string("polyval takes numbers; this is a ") + class_name_of(a) + " value.");
  if (!is_vector(p) && !is_scalar(p) && mxGetNumberOfElements(p) != 0)
    throw RunError("polyval takes a vector of coefficients; this is " + shape_text(p) + ".");
  const Dims dims = dims_of(x);
  ArrayPtr out = make_array(mxDOUBLE_CLASS, dims, true);
  for (std::size_t i = 0; i < mxGetNumberOfElements(x); ++i) {
    const std::complex<double> at(static_cast<double>(real_at(x, i)), static_cast<double>(imag_at(x, i)));
    std::complex<double> y = 0;
    for (std::size_t k = 0; k < mxGetNumberOfElements(p); ++k)
      y = y * at + std::complex<double>(static_cast<double>(real_at(p, k)), static_cast<double>(imag_at(p, k)));
    set_element(out.get(), i, y.real(), y.imag());
  }
  return {without_zero_imaginary(share(std::move(out)))};
}

// polyfit(x, y, n): the polynomial of degree n nearest the points in least
// squares, through the QR solution of the Vandermonde system.
std::vector<Value> polyfit(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 3, 3);
  const std::vector<double> x = vector_of(args[0].get(), "polyfit"), y = vector_of(args[1].get(), "polyfit");
  if (x.size() != y.size()) throw RunError("polyfit needs as many x as y values.");
  const double degree = real_scalar_of(args[2].get(), "The degree");
  if (degree < 0 || degree != std::floor(degree) || degree > 1e4)
    throw RunError("The degree of polyfit must be a whole number from 0.");
  const std::size_t n = static_cast<std::size_t>(degree) + 1;
  if (x.size() < n) warn("polyfit has fewer points than coefficients: the polynomial is not unique.");
  std::vector<double> v(x.size() * n);
  for (std::size_t i = 0; i < x.size(); ++i)
    for (std::size_t j = 0; j < n; ++j) v[i + j * x.size()] = std::pow(x[i], static_cast<double>(n - 1 - j));
  const Value p =
      matrix_operation(Op::matrix_left_divide, array_of(Dims{x.size(), n}, v), array_of(Dims{y.size(), 1}, y));
  std::vector<double> coefficients = values_of(p.get(), "polyfit");
  return {array_of(Dims{1, coefficients.size()}, coefficients)};
}

// roots(p): the roots of the polynomial, the eigenvalues of its companion
// matrix; leading zeros dropped, trailing zeros give roots at 0.
std::vector<Value> roots(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  std::vector<double> p = vector_of(args[0].get(), "roots");
  for (double c : p)
    if (!std::isfinite(c)) throw RunError("roots needs finite coefficients.");
  while (!p.empty() && p.front() == 0) p.erase(p.begin());
  std::size_t zeros = 0;
  while (!p.empty() && p.back() == 0) p.pop_back(), ++zeros;
  const std::size_t n = p.empty() ? 0 : p.size() - 1;
  std::vector<double> companion(n * n, 0);
  for (std::size_t j = 0; j < n; ++j) companion[0 + j * n] = -p[j + 1] / p[0];
  for (std::size_t i = 1; i < n; ++i) companion[i + (i - 1) * n] = 1;
  std::vector<double> re, im;
  if (n != 0) {
    const Value matrix = array_of(Dims{n, n}, companion);
    const Value e = find_builtin("eig")->function(ws, std::span<const Value>(&matrix, 1), 1)[0];
    for (std::size_t i = 0; i < n; ++i) {
      re.push_back(static_cast<double>(real_at(e.get(), i)));
      im.push_back(static_cast<double>(imag_at(e.get(), i)));
    }
  }
  re.insert(re.end(), zeros, 0);
  im.insert(im.end(), zeros, 0);
  ArrayPtr out = make_array(mxDOUBLE_CLASS, Dims{re.size(), re.empty() ? std::size_t{0} : std::size_t{1}}, true);
  for (std::size_t i = 0; i < re.size(); ++i) set_element(out.get(), i, re[i], im[i]);
  return {without_zero_imaginary(share(std::move(out)))};
}

// trapz(y), trapz(x, y): the area under the points by the trapezoidal rule
// (unit spacing, or at x), of a vector, or of each column of a matrix.
std::vector<Value> trapz(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const mxArray* y = args.back().get();
  const std::vector<double> ys = values_of(y, "trapz");
  if (mxGetNumberOfDimensions_730(y) > 2) throw RunError("trapz takes vectors and matrices.");
  const bool vector = is_vector(y) || is_scalar(y);
  const std::size_t length = vector ? ys.size() : mxGetM(y), lines = vector ? 1 : mxGetN(y);
  std::vector<double> x;
  if (args.size() == 2) {
    x = vector_of(args[0].get(), "trapz");
    if (x.size() != length) throw RunError("trapz needs as many x values as points along the dimension.");
  }
  std::vector<double> area(lines, 0);
  for (std::size_t l = 0; l < lines; ++l)
    for (std::size_t i = 1; i < length; ++i) {
      const double width = x.empty() ? 1 : x[i] - x[i - 1];
      area[l] += width * (ys[l * length + i - 1] + ys[l * length + i]) / 2;
    }
  return {array_of(Dims{1, lines}, area)};
}

// The interval of sorted xs holding v: the k with xs[k] <= v <= xs[k+1].
std::size_t interval_of(const std::vector<double>& xs, double v) {
  const auto it = std::upper_bound(xs.begin(), xs.end(), v);
  const std::size_t k = static_cast<std::size_t>(it - xs.begin());
  return k == 0 ? 0 : std::min(k - 1, xs.size() - 2);
}

// interp1(x, y, xi), interp1(x, y, xi, method), interp1(..., 'extrap'):
// y at xi between the points (x increasing or decreasing): 'linear',
// 'nearest', 'previous' or 'next'; NaN outside x unless 'extrap' (linear) or a value given.
std::vector<Value> interp1(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 3, 5);
  std::vector<double> x = vector_of(args[0].get(), "interp1"), y = vector_of(args[1].get(), "interp1");
  if (x.size() != y.size()) throw RunError("interp1 needs as many x as y values.");
  if (x.size() < 2) throw RunError("interp1 needs at least two points.");
  std::string method = "linear";
  bool extrapolate = false;
  double outside = kNaN;
  for (std::size_t k = 3; k < args.size(); ++k) {
    if (!mxIsChar(args[k].get())) {
      outside = real_scalar_of(args[k].get(), "The value outside");
      continue;
    }
    const std::string word = text_of(args[k].get());
    if (word == "extrap")
      extrapolate = true;
    else if (word == "linear" || word == "nearest" || word == "previous" || word == "next")
      method = word;
    else
      throw RunError("interp1 takes the methods 'linear', 'nearest', 'previous' and 'next', and 'extrap'.");
  }
  if (x.front() > x.back()) {
    std::reverse(x.begin(), x.end());
    std::reverse(y.begin(), y.end());
  }
  for (std::size_t i = 1; i < x.size(); ++i)
    if (!(x[i] > x[i - 1])) throw RunError("The x values of interp1 must be distinct and in order.");
  const mxArray* at = args[2].get();
  const std::vector<double> xi = values_of(at, "interp1");
  std::vector<double> yi(xi.size());
  for (std::size_t i = 0; i < xi.size(); ++i) {
    const double v = xi[i];
    const bool inside = v >= x.front() && v <= x.back();
    if (std::isnan(v) || (!inside && !(extrapolate && method == "linear"))) {
      yi[i] = extrapolate && !std::isnan(v) ? (v < x.front() ? y.front() : y.back()) : outside;
      continue;
    }
    const std::size_t k = interval_of(x, v);
    const double t = (v - x[k]) / (x[k + 1] - x[k]);
    if (method == "linear")
      yi[i] = t == 0 ? y[k] : t == 1 ? y[k + 1] : y[k] + t * (y[k + 1] - y[k]);
    else if (method == "nearest")
      yi[i] = t < 0.5 ? y[k] : y[k + 1];
    else if (method == "previous")
      yi[i] = t == 1 ? y[k + 1] : y[k];
    else
      yi[i] = t == 0 ? y[k] : y[k + 1];
  }
  return {array_of(dims_of(at), yi)};
}

// The observations of cov and corrcoef: the rows of a matrix (a vector is
// one variable), or the two vectors as two variables.
std::vector<std::vector<double>> variables_of(std::span<const Value> args, const char* name) {
  std::vector<std::vector<double>> columns;
  if (args.size() == 2) {
    columns.push_back(values_of(args[0].get(), name));
    columns.push_back(values_of(args[1].get(), name));
    if (columns[0].size() != columns[1].size()) throw RunError(std::string(name) + " needs two vectors of one length.");
    return columns;
  }
  const mxArray* x = args[0].get();
  if (mxGetNumberOfDimensions_730(x) > 2) throw RunError(std::string(name) + " takes vectors and matrices.");
  const std::vector<double> v = values_of(x, name);
  if (is_vector(x) || is_scalar(x)) return {v};
  const std::size_t m = mxGetM(x);
  for (std::size_t j = 0; j < mxGetN(x); ++j)
    columns.emplace_back(v.begin() + static_cast<long>(j * m), v.begin() + static_cast<long>((j + 1) * m));
  return columns;
}

std::vector<double> covariances(const std::vector<std::vector<double>>& columns, bool by_n) {
  const std::size_t k = columns.size(), n = columns.empty() ? 0 : columns[0].size();
  std::vector<double> means(k, 0), c(k * k, 0);
  for (std::size_t a = 0; a < k; ++a) {
    for (double v : columns[a]) means[a] += v;
    means[a] /= static_cast<double>(n);
  }
  const double divisor = n == 1 || by_n ? static_cast<double>(n) : static_cast<double>(n) - 1;
  for (std::size_t a = 0; a < k; ++a)
    for (std::size_t b = 0; b < k; ++b) {
      double s = 0;
      for (std::size_t i = 0; i < n; ++i) s += (columns[a][i] - means[a]) * (columns[b][i] - means[b]);
      c[a + b * k] = s / divisor;
    }
  return c;
}

// cov(x), cov(x, y), cov(..., 1): the covariance matrix of the variables,
// over n - 1 (or n).
std::vector<Value> cov(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 3);
  bool by_n = false;
  if (args.size() >= 2 && is_scalar(args.back().get()) && (args.size() == 3 || !is_scalar(args[0].get()))) {
    const double w = real_scalar_of(args.back().get(), "The weight");
    if (w != 0 && w != 1) throw RunError("The weight of cov is 0 (over n - 1) or 1 (over n).");
    by_n = w == 1;
    args = args.first(args.size() - 1);
  }
  const auto columns = variables_of(args, "cov");
  const std::vector<double> c = covariances(columns, by_n);
  return {array_of(Dims{columns.size(), columns.size()}, c)};
}

// corrcoef(x), corrcoef(x, y): the correlation coefficients of the variables.
std::vector<Value> corrcoef(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const auto columns = variables_of(args, "corrcoef");
  const std::size_t k = columns.size();
  std::vector<double> c = covariances(columns, false), r(k * k);
  for (std::size_t a = 0; a < k; ++a)
    for (std::size_t b = 0; b < k; ++b)
      r[a + b * k] = a == b && c[a + a * k] != 0 ? 1 : c[a + b * k] / std::sqrt(c[a + a * k] * c[b + b * k]);
  return {array_of(Dims{k, k}, r)};
}

// The bin of v among edges: the k with edges[k] <= v < edges[k+1]; the
// last edge itself in bin last_bin (histc: a bin of its own; histcounts:
// the last bin), none outside.
std::size_t bin_of(const std::vector<double>& edges, double v, bool last_edge_own_bin) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  if (std::isnan(v) || edges.empty() || v < edges.front() || v > edges.back()) return kNone;
  if (v == edges.back()) return last_edge_own_bin ? edges.size() - 1 : edges.size() - 2;
  return static_cast<std::size_t>(std::upper_bound(edges.begin(), edges.end(), v) - edges.begin()) - 1;
}

std::vector<double> sorted_edges(const mxArray* e, const char* name) {
  std::vector<double> edges = vector_of(e, name);
  for (std::size_t i = 1; i < edges.size(); ++i)
    if (!(edges[i] >= edges[i - 1])) throw RunError(std::string("The edges of ") + name + " must rise.");
  return edges;
}

// [n, bin] = histc(x, edges): how many elements fall in each [edges(k),
// edges(k+1)), the last count those equal to the last edge.
std::vector<Value> histc(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  const std::vector<double> x = values_of(args[0].get(), "histc");
  const std::vector<double> edges = sorted_edges(args[1].get(), "histc");
  std::vector<double> counts(edges.size(), 0), bins(x.size(), 0);
  for (std::size_t i = 0; i < x.size(); ++i) {
    const std::size_t b = bin_of(edges, x[i], true);
    if (b == static_cast<std::size_t>(-1)) continue;
    counts[b] += 1;
    bins[i] = static_cast<double>(b + 1);
  }
  return {shaped_like(is_vector(args[0].get()) ? args[0].get() : args[1].get(), counts),
          array_of(dims_of(args[0].get()), bins)};
}

// [n, edges] = histcounts(x), histcounts(x, nbins), histcounts(x, edges):
// counts in bins [e(k), e(k+1)), the last bin closed; by default bins of a
// round width covering the data.
std::vector<Value> histcounts(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  std::vector<double> x = values_of(args[0].get(), "histcounts");
  std::vector<double> finite;
  for (double v : x)
    if (std::isfinite(v)) finite.push_back(v);
  std::vector<double> edges;
  if (args.size() == 2 && mxGetNumberOfElements(args[1].get()) > 1) {
    edges = sorted_edges(args[1].get(), "histcounts");
  } else {
    const double low = finite.empty() ? 0 : *std::min_element(finite.begin(), finite.end());
    const double high = finite.empty() ? 1 : *std::max_element(finite.begin(), finite.end());
    if (args.size() == 2) {
      const double bins = real_scalar_of(args[1].get(), "The number of bins");
      if (bins < 1 || bins != std::floor(bins) || bins > 1e7)
        throw RunError("The number of bins of histcounts must be a whole number from 1.");
      // nbins bins of one width from the least to the largest value.
      const double first = high > low ? low : low - 0.5, last = high > low ? high : low + 0.5;
      for (double k = 0; k <= bins; ++k) edges.push_back(k == bins ? last : first + k * (last - first) / bins);
    } else {
      // About sqrt(n) bins of a round width (1, 2 or 5 times a power of ten), on round edges.
      const double bins = std::max(1.0, std::min(100.0, std::ceil(std::sqrt(static_cast<double>(finite.size())))));
      const double raw = (high > low ? high - low : 1) / bins, power = std::pow(10.0, std::floor(std::log10(raw)));
      double width = 10 * power;
      for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw) {
          width = m * power;
          break;
        }
      const double first = std::floor(low / width) * width;
      double last = std::ceil(high / width) * width;
      if (last <= first) last = first + width;
      for (double e = first; e < last + width / 2; e += width) edges.push_back(e);
    }
  }
  std::vector<double> counts(edges.size() > 1 ? edges.size() - 1 : 0, 0);
  for (double v : x) {
    const std::size_t b = bin_of(edges, v, false);
    if (b != static_cast<std::size_t>(-1) && b < counts.size()) counts[b] += 1;
  }
  return {array_of(Dims{1, counts.size()}, counts), array_of(Dims{1, edges.size()}, edges)};
}

constexpr BuiltinEntry kEntries[] = {
    {"conv", conv, 1, "conv(a, b), conv(a, b, 'same' | 'valid'): the convolution of two vectors"},
    {"deconv", deconv, 2, "[q, r] = deconv(b, a): the polynomial division b = conv(a, q) + r"},
    {"polyval", polyval, 1, "polyval(p, x): the polynomial p (highest power first) at each element of x"},
    {"polyfit", polyfit, 1, "polyfit(x, y, n): the polynomial of degree n nearest the points, in least squares"},
    {"roots", roots, 1, "roots(p): the roots of the polynomial p, as a column"},
    {"trapz", trapz, 1, "trapz(y), trapz(x, y): the area under the points by the trapezoidal rule"},
    {"interp1", interp1, 1,
     "interp1(x, y, xi), interp1(x, y, xi, method, 'extrap'): values between the points; NaN outside"},
    {"cov", cov, 1, "cov(x), cov(x, y), cov(..., 1): the covariance matrix, over n - 1 (or n)"},
    {"corrcoef", corrcoef, 1, "corrcoef(x), corrcoef(x, y): the matrix of correlation coefficients"},
    {"histc", histc, 2, "[n, bin] = histc(x, edges): the counts in [edges(k), edges(k+1)), the last edge its own"},
    {"histcounts", histcounts, 2,
     "[n, edges] = histcounts(x), histcounts(x, nbins), histcounts(x, edges): the counts in each bin"},
};

}  // namespace

std::span<const BuiltinEntry> polynomial_builtins() { return kEntries; }

}  // namespace mexhost::lang
