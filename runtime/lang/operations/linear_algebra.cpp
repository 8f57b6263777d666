/*
 * Checks operands, then computes matrix products, quotients and whole powers, mostly on plain
 * column-major vectors, where element (i, j) of an m-row matrix sits at i + j * m.
 * matrix_operation sends scalar cases to elementwise and the rest to the routine for the operator.
 * Right division becomes a left division of transposes, and a power is a chain of products,
 * started from an inverse when the exponent is negative. Refusals throw RunError, whereas a
 * singular or rank-deficient system only warns and still returns what was computed.
 */
#include "linear_algebra.h"

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

#include "arithmetic.h"
#include "errors.h"
#include "sparse_arithmetic.h"
#include "sparse_values.h"

namespace mexhost::lang {

namespace {

using Complex = std::complex<double>;

std::string op_text(Op op) { return std::string("Operator '") + op_symbol(op) + "'"; }

void check_numbers(const Value& v, Op op) {
  const mxArray* p = v.get();
  if (!is_numeric_like(mxGetClassID(p)))
    throw RunError(op_text(op) + " is not defined for " + class_name_of(p) + " values.");
}

void check_matrix(const Value& v, Op op) {
  const mxArray* p = v.get();
  check_numbers(v, op);
  if (mxGetNumberOfDimensions_730(p) > 2)
    throw RunError(op_text(op) + " needs matrices of two dimensions; this is " + shape_text(p) + ".");
}

// A column-major copy of a numeric array's values, real or complex.
template <typename T>
std::vector<T> values_of(const mxArray* p) {
  const std::size_t n = mxGetNumberOfElements(p);
  std::vector<T> v(n);
  for (std::size_t i = 0; i < n; ++i) {
    if constexpr (std::is_same_v<T, Complex>)
      v[i] = Complex(static_cast<double>(real_at(p, i)), static_cast<double>(imag_at(p, i)));
    else
      v[i] = static_cast<double>(real_at(p, i));
  }
  return v;
}

template <typename T>
Value matrix_of(const std::vector<T>& v, std::size_t m, std::size_t n, mxClassID c) {
  const std::size_t dims[2] = {m, n};
  ArrayPtr out = make_array(c, dims, std::is_same_v<T, Complex>);
  for (std::size_t i = 0; i < m * n; ++i) {
    if constexpr (std::is_same_v<T, Complex>)
      set_element(out.get(), i, v[i].real(), v[i].imag());
    else
      set_element(out.get(), i, v[i]);
  }
  return without_zero_imaginary(share(std::move(out)));
}

// C = A*B, each element's terms added in order of k, as the plain triple loop does.
template <typename T>
std::vector<T> product(const std::vector<T>& a, const std::vector<T>& b, std::size_t m, std::size_t k, std::size_t n) {
  std::vector<T> c(m * n, T(0));
  // Fixing j and p leaves an inner loop over two contiguous columns. Zeros in B are not skipped,
  // because 0 times Inf or NaN must still put NaN into the sum. With k = 0 no terms are added and
  // C stays all zeros.
  for (std::size_t j = 0; j < n; ++j) {
    stop_if_interrupted();
    for (std::size_t p = 0; p < k; ++p) {
      const T bpj = b[p + j * k];
      const T* column = a.data() + p * m;
      T* out = c.data() + j * m;
      for (std::size_t i = 0; i < m; ++i) out[i] += column[i] * bpj;
    }
  }
  return c;
}

template <typename T>
T value_of(const SparseEntry& e) {
  if constexpr (std::is_same_v<T, Complex>)
    return Complex(static_cast<double>(e.re), static_cast<double>(e.im));
  else
    return static_cast<double>(e.re);
}

// C = A*B with a sparse factor, from its stored values: each element's terms
// added in order of k, as the full product adds them (the stored zeros'
// terms left out), without the sparse factor's full form.
template <typename T>
std::vector<T> sparse_product(const mxArray* a, const mxArray* b, std::size_t m, std::size_t k, std::size_t n) {
  std::vector<T> c(m * n, T(0));
  if (mxIsSparse(a)) {
    // Entry (i, p) of A adds A(i,p) * B(p,j) to C(i,j). As the entries come by column, p rises for
    // each element of C, which keeps the order of summation. B is full here, since matrix_times
    // sends two sparse factors elsewhere.
    const std::vector<SparseEntry> entries = sparse_entries(a);  // by column p, then row
    const std::vector<T> full_b = values_of<T>(b);
    for (std::size_t j = 0; j < n; ++j) {
      stop_if_interrupted();
      for (const SparseEntry& e : entries) c[e.row + j * m] += value_of<T>(e) * full_b[e.column + j * k];
    }
    return c;
  }
  const std::vector<T> full_a = values_of<T>(a);
  for (const SparseEntry& e : sparse_entries(b)) {  // by column j, then row p
    stop_if_interrupted();
    const T bpj = value_of<T>(e);
    const T* column = full_a.data() + e.row * m;
    T* out = c.data() + e.column * m;
    for (std::size_t i = 0; i < m; ++i) out[i] += column[i] * bpj;
  }
  return c;
}

Value matrix_times(const Value& a, const Value& b) {
  const mxArray* pa = a.get();
  const mxArray* pb = b.get();
  // Products with a scalar have already gone to elementwise, so only a true matrix product is
  // refused here.
  if (is_integer_class(mxGetClassID(pa)) || is_integer_class(mxGetClassID(pb)))
    throw RunError("Operator '*' multiplies integer matrices only by a scalar; convert them with double first.");
  const std::size_t m = mxGetM(pa), k = mxGetN(pa), n = mxGetN(pb);
  if (mxGetM(pb) != k)
    throw RunError("Operator '*' needs as many columns on the left as rows on the right: " + shape_text(pa) + " and " +
                   shape_text(pb) + ".");
  const mxClassID c = arithmetic_class(a, b, Op::matrix_times);
  if (mxIsSparse(pa) && mxIsSparse(pb)) return sparse_times_sparse(a, b);
  if ((mxIsSparse(pa) || mxIsSparse(pb)) && c == mxDOUBLE_CLASS) {
    if (mxIsComplex(pa) || mxIsComplex(pb)) return matrix_of(sparse_product<Complex>(pa, pb, m, k, n), m, n, c);
    return matrix_of(sparse_product<double>(pa, pb, m, k, n), m, n, c);
  }
  if (mxIsComplex(pa) || mxIsComplex(pb))
    return matrix_of(product(values_of<Complex>(pa), values_of<Complex>(pb), m, k, n), m, n, c);
  if (c == mxSINGLE_CLASS) {
    std::vector<double> a64 = values_of<double>(pa), b64 = values_of<double>(pb);
    // Narrowed to float so that the running sums round to single; adding in double and rounding
    // once at the end could differ in the last digits. Widening r again for matrix_of is exact.
    std::vector<float> a32(a64.begin(), a64.end()), b32(b64.begin(), b64.end());
    std::vector<float> r = product(a32, b32, m, k, n);
    return matrix_of(std::vector<double>(r.begin(), r.end()), m, n, c);
  }
  return matrix_of(product(values_of<double>(pa), values_of<double>(pb), m, k, n), m, n, c);
}

// Solves A*X = B for square A (n by n) by elimination with partial pivoting;
// false when a pivot is zero (the solution then holds Inf or NaN).
bool solve_square(std::vector<double> a, std::vector<double>& b, std::size_t n, std::size_t columns) {
  // a is a private copy used up by the elimination, while b is overwritten with X. For A = [0 2; 1
  // 3] and B = [4; 5], the rows swap to [1 3; 0 2] and [5; 4], and back substitution gives 4 / 2 =
  // 2, then (5 - 3 * 2) / 1 = -1.
  bool singular = false;
  for (std::size_t k = 0; k < n; ++k) {
    stop_if_interrupted();
    // Taking the largest magnitude in the column keeps the multipliers f at 1 or less in size, so
    // rounding errors grow less; on a tie the upper row stays.
    std::size_t pivot = k;
    for (std::size_t i = k + 1; i < n; ++i)
      if (std::fabs(a[i + k * n]) > std::fabs(a[pivot + k * n])) pivot = i;
    if (pivot != k) {
      for (std::size_t j = 0; j < n; ++j) std::swap(a[k + j * n], a[pivot + j * n]);
      for (std::size_t j = 0; j < columns; ++j) std::swap(b[k + j * n], b[pivot + j * n]);
    }
    const double d = a[k + k * n];
    if (d == 0) {
      singular = true;
      // There is nothing to divide by, so the step is skipped. The zero stays on the diagonal, and
      // back substitution divides by it.
      continue;
    }
    for (std::size_t i = k + 1; i < n; ++i) {
      const double f = a[i + k * n] / d;
      if (f == 0) continue;
      for (std::size_t j = k; j < n; ++j) a[i + j * n] -= f * a[k + j * n];
      for (std::size_t j = 0; j < columns; ++j) b[i + j * n] -= f * b[k + j * n];
    }
  }
  // Rows are solved from the last one up, so below row k, b already holds X. The form k-- > 0 lets
  // an unsigned k reach 0 without wrapping into the loop.
  for (std::size_t j = 0; j < columns; ++j)
    for (std::size_t k = n; k-- > 0;) {
      double s = b[k + j * n];
      for (std::size_t i = k + 1; i < n; ++i) s -= a[k + i * n] * b[i + j * n];
      b[k + j * n] = s / a[k + k * n];
    }
  return !singular;
}

// Least squares for m > n: Householder reflections make A upper triangular,
// applied to B alike; X solves the top n rows. False when A lacks full rank.
bool solve_least_squares(std::vector<double> a, std::vector<double> b, std::size_t m, std::size_t n,
                         std::size_t columns, std::vector<double>& x) {
  bool full_rank = true;
  for (std::size_t k = 0; k < n; ++k) {
    stop_if_interrupted();
    double norm = 0;
    for (std::size_t i = k; i < m; ++i) norm = std::hypot(norm, a[i + k * m]);
    // The column is zero from row k down, so there is no direction to reflect along, and its zero
    // diagonal is left for the final division.
    if (norm == 0) {
      full_rank = false;
      continue;
    }
    // alpha takes the sign opposite to the diagonal, so that forming v adds magnitudes instead of
    // cancelling. For a column (3, 4), norm = 5, alpha = -5, v = (8, 4) and vv = 80; reflecting it
    // gives s = 2 * 40 / 80 = 1 and leaves (-5, 0).
    const double alpha = a[k + k * m] > 0 ? -norm : norm;
    std::vector<double> v(m - k);
    for (std::size_t i = k; i < m; ++i) v[i - k] = a[i + k * m];
    v[0] -= alpha;
    double vv = 0;
    for (double e : v) vv += e * e;
    // Subtracts from one column its doubled projection on v, touching only rows k and below, so
    // the rows finished earlier stay as they are. It reads v, a copy, because column k of a is
    // itself overwritten.
    auto reflect = [&](std::vector<double>& target, std::size_t rows, std::size_t column) {
      double s = 0;
      for (std::size_t i = k; i < m; ++i) s += v[i - k] * target[i + column * rows];
      s = 2 * s / vv;
      for (std::size_t i = k; i < m; ++i) target[i + column * rows] -= s * v[i - k];
    };
    for (std::size_t j = k; j < n; ++j) reflect(a, m, j);
    for (std::size_t j = 0; j < columns; ++j) reflect(b, m, j);
  }
  // X has n rows but b still has m, hence the separate array and the two strides.
  x.assign(n * columns, 0);
  for (std::size_t j = 0; j < columns; ++j)
    for (std::size_t k = n; k-- > 0;) {
      double s = b[k + j * m];
      for (std::size_t i = k + 1; i < n; ++i) s -= a[k + i * m] * x[i + j * n];
      x[k + j * n] = s / a[k + k * m];
    }
  return full_rank;
}

// The refusals of a \ b, and of a / b in its own terms: a / b solves for
// the rows of a, so columns stand where a \ b has rows.
void check_system(const mxArray* pa, const mxArray* pb, bool right) {
  const std::string op = right ? "Operator '/'" : "Operator '\\'";
  if (mxIsComplex(pa) || mxIsComplex(pb) || mxGetClassID(pa) == mxSINGLE_CLASS || mxGetClassID(pb) == mxSINGLE_CLASS ||
      is_integer_class(mxGetClassID(pa)) || is_integer_class(mxGetClassID(pb)))
    throw RunError(op + " solves systems of real doubles only.");
  if ((right ? mxGetN(pa) : mxGetM(pa)) != (right ? mxGetN(pb) : mxGetM(pb)))
    throw RunError(op + " needs as many " + (right ? "columns" : "rows") + " on both sides: " + shape_text(pa) +
                   " and " + shape_text(pb) + ".");
  const mxArray* system = right ? pb : pa;
  if ((right ? mxGetN(system) : mxGetM(system)) < (right ? mxGetM(system) : mxGetN(system)))
    throw RunError(op + " solves square and overdetermined systems; this one has fewer " +
                   (right ? "columns than rows." : "rows than columns."));
}

Value left_divide(const Value& a, const Value& b) {
  const mxArray* pa = a.get();
  const mxArray* pb = b.get();
  check_system(pa, pb, false);
  const std::size_t m = mxGetM(pa), n = mxGetN(pa), columns = mxGetN(pb);
  std::vector<double> av = values_of<double>(pa), bv = values_of<double>(pb);
  if (m == n) {
    // solve_square leaves X in bv, which is returned even after the warning.
    if (!solve_square(std::move(av), bv, n, columns)) warn("Matrix is singular to working precision.");
    return matrix_of(bv, n, columns, mxDOUBLE_CLASS);
  }
  std::vector<double> x;
  if (!solve_least_squares(std::move(av), std::move(bv), m, n, columns, x))
    warn("Rank deficient: the solution is not unique.");
  return matrix_of(x, n, columns, mxDOUBLE_CLASS);
}

// Only the diagonal, at i + i * n, is written; the zeros elsewhere have to come from make_array.
Value identity(std::size_t n, mxClassID c) {
  const std::size_t dims[2] = {n, n};
  ArrayPtr out = make_array(c, dims);
  for (std::size_t i = 0; i < n; ++i) set_element(out.get(), i + i * n, 1);
  return share(std::move(out));
}

Value matrix_power(const Value& a, const Value& b) {
  const mxArray* pa = a.get();
  const mxArray* pb = b.get();
  if (!is_scalar(pb))
    throw RunError("Operator '^' raises a matrix only to a scalar power; use '.^' element by element.");
  if (mxGetM(pa) != mxGetN(pa)) throw RunError("Operator '^' needs a square matrix; this is " + shape_text(pa) + ".");
  const long double p = real_at(pb, 0);
  // NaN fails the whole-number test and an infinity the size test, so the cast to unsigned long
  // below gets at most 1e9.
  if (mxIsComplex(pb) || p != std::floor(p) || std::fabs(p) > 1e9)
    throw RunError("Operator '^' raises a matrix only to a whole power; use '.^' element by element.");
  Value base = a;
  // The inverse is found by solving A*X = I. The conversion is needed because check_system refuses
  // singles.
  if (p < 0) base = left_divide(converted(a, mxDOUBLE_CLASS), identity(mxGetM(pa), mxDOUBLE_CLASS));
  Value result = identity(mxGetM(pa), arithmetic_class(a, a, Op::matrix_power));
  // Repeated squaring: for p = 5, binary 101, the result takes in A, base becomes A^2 and then
  // A^4, and the result takes in A^4. p = 0 skips the loop and gives the identity. The test n > 1
  // saves a last squaring that would not be used.
  for (auto n = static_cast<unsigned long>(std::fabs(p)); n > 0; n >>= 1) {
    if (n & 1) result = matrix_times(result, base);
    if (n > 1) base = matrix_times(base, base);
  }
  return result;
}

}  // namespace

Value matrix_operation(Op op, const Value& a, const Value& b) {
  check_numbers(a, op);
  check_numbers(b, op);
  // A scalar factor, divisor or dividend scales an array of any dimensions.
  if (op == Op::matrix_times && (is_scalar(a.get()) || is_scalar(b.get()))) return elementwise(Op::times, a, b);
  if (op == Op::matrix_divide && is_scalar(b.get())) return elementwise(Op::divide, a, b);
  if (op == Op::matrix_left_divide && is_scalar(a.get())) return elementwise(Op::left_divide, a, b);
  // Tested only now, because earlier it would refuse scaling a three-dimensional array by a
  // scalar.
  check_matrix(a, op);
  check_matrix(b, op);
  switch (op) {
    case Op::matrix_times: return matrix_times(a, b);
    case Op::matrix_left_divide: return left_divide(a, b);
    case Op::matrix_divide:
      // Checked before transposing, so that a refusal names '/' and shows the shapes as the caller
      // wrote them.
      check_system(a.get(), b.get(), true);
      // X*B = A is the same as B.'*X.' = A.', so the divisor goes first and the solution is
      // transposed back.
      return transpose(left_divide(transpose(b, false), transpose(a, false)), false);
    case Op::matrix_power:
      if (is_scalar(a.get()) && is_scalar(b.get())) return elementwise(Op::power, a, b);
      if (is_scalar(a.get())) throw RunError("Operator '^' with a matrix exponent is not supported; use '.^'.");
      return matrix_power(a, b);
    default: throw RunError(op_text(op) + " is not a matrix operator.");
  }
}

}  // namespace mexhost::lang
