// Functions of matrices and vectors: magic, kron, trace, dot, cross, norm, det, inv, rank.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "arithmetic.h"
#include "builtins.h"
#include "errors.h"
#include "linear_algebra.h"

namespace mexhost::lang {

namespace {

// A real double matrix of two dimensions as a column-major copy; name is the function's.
std::vector<double> real_matrix(const mxArray* x, const char* name) {
  // These refusals also serve inv, which calls this for its checks alone and drops the copy.
  // Squareness is not tested here, so det and inv follow up with check_square. An empty matrix
  // gives an empty vector.
  if (!is_numeric_like(mxGetClassID(x)))
    throw RunError(std::string(name) + " takes numbers; this is a " + class_name_of(x) + " value.");
  if (mxIsComplex(x)) throw RunError(std::string(name) + " of a complex matrix is not supported.");
  if (mxGetNumberOfDimensions_730(x) > 2)
    throw RunError(std::string(name) + " takes matrices of two dimensions; this is " + shape_text(x) + ".");
  const std::size_t n = mxGetNumberOfElements(x);
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<double>(real_at(x, i));
  return v;
}

// The dimension count is tested as well because mxGetN multiplies all dimensions after the first:
// a 2-by-1-by-2 array has M = 2 and N = 2 and would otherwise pass as square.
void check_square(const mxArray* x, const char* name) {
  if (mxGetNumberOfDimensions_730(x) > 2 || mxGetM(x) != mxGetN(x))
    throw RunError(std::string(name) + " needs a square matrix; this is " + shape_text(x) + ".");
}

// magic(n) into m, of n * n doubles: every row, column and both diagonals add
// up to n(n^2+1)/2; the odd, doubly even and singly even constructions.
void fill_magic_square(double* m, std::size_t n) {
  auto at = [&](std::size_t i, std::size_t j) -> double& { return m[i + j * n]; };
  if (n % 2 == 1) {
    // Each cell is n times one residue plus another residue plus 1. For n = 3, cell (0, 0) is 3 *
    // ((0 + 0 + 1 + 3 - 2) % 3) + (1 % 3) + 1 = 8. Adding n before subtracting (n + 1) / 2 keeps
    // the unsigned sum from wrapping below zero.
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j)
        at(i, j) = static_cast<double>(n * ((i + j + 1 + n - (n + 1) / 2) % n) + (i + 2 * j + 1) % n + 1);
  } else if (n % 4 == 0) {
    // An order of 0 also lands here, and the loops then write nothing.
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        const double v = static_cast<double>(i * n + j + 1);
        // The test puts rows and columns 0 and 3 of each block of four in one group, 1 and 2 in
        // the other. Where both indices share a group, the count v is mirrored to n * n + 1 - v.
        // For n = 4, cell (0, 0) turns from 1 into 16, while (0, 1) keeps 2.
        at(i, j) = ((i + 1) % 4 / 2 == (j + 1) % 4 / 2) ? static_cast<double>(n * n + 1) - v : v;
      }
  } else {
    // Here n leaves 2 when divided by 4, so p is odd and equals 2k + 1. The recursive call
    // therefore takes the odd branch and goes no deeper. For n = 6, p = 3 and k = 1.
    const std::size_t p = n / 2, k = (n - 2) / 4;
    std::vector<double> a(p * p);
    fill_magic_square(a.data(), p);
    const double pp = static_cast<double>(p * p);
    for (std::size_t i = 0; i < p; ++i)
      for (std::size_t j = 0; j < p; ++j) {
        // The four quadrants share one p-by-p square, shifted so that together they hold 1 to n *
        // n. For n = 6 they start at 1 (top left), 19 (top right), 28 (bottom left) and 10 (bottom
        // right). Each column now has its final sum, but the top rows are too small and the bottom
        // rows too large.
        const double v = a[i + j * p];
        at(i, j) = v;
        at(i, j + p) = v + 2 * pp;
        at(i + p, j) = v + 3 * pp;
        at(i + p, j + p) = v + pp;
      }
    // Swapping the halves of the first k and last k - 1 columns evens out the rows without
    // changing a column's sum. For n = 10, k = 2 and the columns are 0, 1 and 9; for n = 6, only
    // column 0.
    std::vector<std::size_t> columns;
    for (std::size_t j = 0; j < k; ++j) columns.push_back(j);
    for (std::size_t j = n - k + 1; j < n; ++j) columns.push_back(j);
    for (std::size_t j : columns)
      for (std::size_t i = 0; i < p; ++i) std::swap(at(i, j), at(i + p, j));
    // In the middle row of each half, column 0 is swapped back and column k is swapped instead.
    // The row sums hold, since the number of exchanged cells in that row stays the same, and the
    // diagonals get the sum they lacked.
    for (std::size_t j : {std::size_t{0}, k}) {
      std::swap(at(k, j), at(k + p, j));
      if (k == 0) break;  // one column, swapped once
    }
  }
}

std::vector<Value> magic(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const double n = std::floor(real_scalar_of(args[0].get(), "The order"));
  // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
  if (!(n < 1e5)) throw RunError("The order of magic must be a number below 100000.");
  // Orders below 1, negative ones included, give an empty matrix. The test precedes the cast
  // because converting a negative double to an unsigned type is undefined.
  const std::size_t order = n < 1 ? 0 : static_cast<std::size_t>(n);
  // Filled in place: the result is made first, by the host's allocator, so
  // an order too large for memory fails there, saying how many bytes.
  const std::size_t dims[2] = {order, order};
  ArrayPtr out = make_array(mxDOUBLE_CLASS, dims);
  fill_magic_square(mxGetPr(out.get()), order);
  return {share(std::move(out))};
}

// kron(a, b): every element of a times the whole of b, in a's place.
std::vector<Value> kron(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  const mxArray* a = args[0].get();
  const mxArray* b = args[1].get();
  for (const mxArray* x : {a, b}) {
    if (!is_numeric_like(mxGetClassID(x)))
      throw RunError("kron takes numbers; this is a " + std::string(class_name_of(x)) + " value.");
    if (mxGetNumberOfDimensions_730(x) > 2)
      throw RunError("kron takes matrices of two dimensions; this is " + shape_text(x) + ".");
  }
  // The result's class follows the rules of elementwise multiplication, which also decide whether
  // the two classes may be combined.
  const mxClassID c = arithmetic_class(args[0], args[1], Op::times);
  const std::size_t ma = mxGetM(a), na = mxGetN(a), mb = mxGetM(b), nb = mxGetN(b);
  const std::size_t dims[2] = {ma * mb, na * nb};
  const bool complex = mxIsComplex(a) || mxIsComplex(b);
  ArrayPtr out = make_array(c, dims, complex);
  // The two outer loops pick an element of a and the two inner ones fill its block of mb by nb, so
  // each output element is written once. With a 2-by-2 and b 3-by-3, a's (1, 0) and b's (2, 1)
  // meet at row 1 * 3 + 2 = 5, column 0 * 3 + 1 = 1.
  for (std::size_t ja = 0; ja < na; ++ja)
    for (std::size_t ia = 0; ia < ma; ++ia)
      for (std::size_t jb = 0; jb < nb; ++jb)
        for (std::size_t ib = 0; ib < mb; ++ib) {
          const double ar = static_cast<double>(real_at(a, ia + ja * ma)),
                       ai = static_cast<double>(imag_at(a, ia + ja * ma));
          const double br = static_cast<double>(real_at(b, ib + jb * mb)),
                       bi = static_cast<double>(imag_at(b, ib + jb * mb));
          set_element(out.get(), (ia * mb + ib) + (ja * nb + jb) * dims[0], ar * br - ai * bi, ar * bi + ai * br);
        }
  // Complex factors can give a real product, as i times i is -1, hence the last step.
  return {without_zero_imaginary(share(std::move(out)))};
}

// trace(a): the diagonal's sum, in order.
std::vector<Value> trace(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const mxArray* a = args[0].get();
  if (!is_numeric_like(mxGetClassID(a)))
    throw RunError("trace takes numbers; this is a " + std::string(class_name_of(a)) + " value.");
  check_square(a, "trace");
  // The sums are kept in double whatever the class of a, and a 0-by-0 matrix gives 0. The diagonal
  // of a 3-by-3 matrix sits at linear positions 0, 4 and 8.
  double re = 0, im = 0;
  const std::size_t n = mxGetM(a);
  for (std::size_t k = 0; k < n; ++k) {
    re += static_cast<double>(real_at(a, k + k * n));
    im += static_cast<double>(imag_at(a, k + k * n));
  }
  return {double_scalar(re, im)};
}

// dot(a, b): the sum of conj(a) .* b in order, for two vectors of one
// length, or column by column for two matrices of one size.
std::vector<Value> dot(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  const mxArray* a = args[0].get();
  const mxArray* b = args[1].get();
  for (const mxArray* x : {a, b})
    if (!is_numeric_like(mxGetClassID(x)))
      throw RunError("dot takes numbers; this is a " + std::string(class_name_of(x)) + " value.");
  // Vectors are matched by element count alone, so a row can be paired with a column. Scalars
  // count as vectors of length one.
  const bool vectors = (is_vector(a) || is_scalar(a)) && (is_vector(b) || is_scalar(b));
  if (vectors ? mxGetNumberOfElements(a) != mxGetNumberOfElements(b) : dims_of(a) != dims_of(b))
    throw RunError("dot needs two vectors of one length, or two arrays of one size: " + shape_text(a) + " and " +
                   shape_text(b) + ".");
  // Testing a is enough: arrays that are not both vectors have passed the check for equal
  // dimensions by now.
  if (!vectors && mxGetNumberOfDimensions_730(a) > 2)
    throw RunError("dot of arrays of more than two dimensions is not supported.");
  // Two vectors are treated as a single column, so one loop serves both cases and the row or
  // column shape drops out.
  const std::size_t rows = vectors ? mxGetNumberOfElements(a) : mxGetM(a);
  const std::size_t columns = vectors ? 1 : mxGetN(a);
  const std::size_t dims[2] = {1, columns};
  ArrayPtr out = make_array(mxDOUBLE_CLASS, dims, mxIsComplex(a) || mxIsComplex(b));
  for (std::size_t j = 0; j < columns; ++j) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < rows; ++i) {
      const std::size_t at = i + j * rows;
      // Negating the imaginary part here is the conjugation of a. For a = 1 + 2i and b = 3 + 4i,
      // re is 1 * 3 - (-2) * 4 = 11 and im is 1 * 4 + (-2) * 3 = -2.
      const double ar = static_cast<double>(real_at(a, at)), ai = -static_cast<double>(imag_at(a, at));
      const double br = static_cast<double>(real_at(b, at)), bi = static_cast<double>(imag_at(b, at));
      re += ar * br - ai * bi;
      im += ar * bi + ai * br;
    }
    set_element(out.get(), j, re, im);
  }
  return {without_zero_imaginary(share(std::move(out)))};
}

// cross(a, b): the cross product of two vectors of three elements, shaped as a.
std::vector<Value> cross(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  const mxArray* a = args[0].get();
  const mxArray* b = args[1].get();
  for (const mxArray* x : {a, b}) {
    if (!is_numeric_like(mxGetClassID(x)) || mxIsComplex(x)) throw RunError("cross takes real numbers.");
    if (!is_vector(x) || mxGetNumberOfElements(x) != 3)
      throw RunError("cross takes two vectors of three elements; this is " + shape_text(x) + ".");
  }
  auto e = [](const mxArray* x, std::size_t i) { return static_cast<double>(real_at(x, i)); };
  // Only a gives the shape, so a row crossed with a column is a row.
  Dims dims = dims_of(a);
  ArrayPtr out = make_array(mxDOUBLE_CLASS, dims);
  double* r = mxGetPr(out.get());
  r[0] = e(a, 1) * e(b, 2) - e(a, 2) * e(b, 1);
  r[1] = e(a, 2) * e(b, 0) - e(a, 0) * e(b, 2);
  r[2] = e(a, 0) * e(b, 1) - e(a, 1) * e(b, 0);
  return {share(std::move(out))};
}

// The singular values of an m-by-n matrix, largest first: one-sided Jacobi
// rotations make the columns orthogonal; their lengths are the values.
std::vector<double> singular_values(std::vector<double> a, std::size_t m, std::size_t n) {
  // Transposing leaves at least as many rows as columns, so the result has min(m, n) values and
  // fewer column pairs to rotate. Callers must not pass an empty matrix if they read the first
  // value; norm and rank both return before that.
  if (m < n) {  // the values of the transpose are the same
    std::vector<double> t(a.size());
    for (std::size_t i = 0; i < m; ++i)
      for (std::size_t j = 0; j < n; ++j) t[j + i * n] = a[i + j * m];
    a.swap(t);
    std::swap(m, n);
  }
  const double eps = std::numeric_limits<double>::epsilon();
  // The loop normally ends with a sweep that rotates nothing. The limit of 60 bounds it when
  // rounding or odd values keep rotations going, and the column lengths reached by then are used.
  for (int sweep = 0; sweep < 60; ++sweep) {
    stop_if_interrupted();
    bool rotated = false;
    for (std::size_t p = 0; p + 1 < n; ++p)
      for (std::size_t q = p + 1; q < n; ++q) {
        // alpha and beta are the squared lengths of columns p and q, gamma their dot product. They
        // are computed afresh for each pair because earlier rotations in the same sweep change the
        // columns.
        double alpha = 0, beta = 0, gamma = 0;
        for (std::size_t i = 0; i < m; ++i) {
          alpha += a[i + p * m] * a[i + p * m];
          beta += a[i + q * m] * a[i + q * m];
          gamma += a[i + p * m] * a[i + q * m];
        }
        // The test is relative to the column lengths, so scaling the matrix does not alter when it
        // stops. Skipping a gamma of 0 also keeps the division below defined.
        if (gamma == 0 || std::fabs(gamma) <= eps * std::sqrt(alpha * beta)) continue;
        rotated = true;
        const double zeta = (beta - alpha) / (2 * gamma);
        // This is the smaller of the two tangents that make the columns orthogonal, so the turn is
        // at most 45 degrees. With alpha = beta = 2 and gamma = 1, zeta is 0 and t is 1, and the
        // squared lengths become 1 and 3. copysign matters there: a sign of 0 would give no
        // rotation.
        const double t = std::copysign(1.0, zeta) / (std::fabs(zeta) + std::sqrt(1 + zeta * zeta));
        const double c = 1 / std::sqrt(1 + t * t), s = c * t;
        for (std::size_t i = 0; i < m; ++i) {
          const double x = a[i + p * m], y = a[i + q * m];
          a[i + p * m] = c * x - s * y;
          a[i + q * m] = s * x + c * y;
        }
      }
    if (!rotated) break;
  }
  std::vector<double> values(n);
  for (std::size_t j = 0; j < n; ++j) {
    double s = 0;
    for (std::size_t i = 0; i < m; ++i) s += a[i + j * m] * a[i + j * m];
    values[j] = std::sqrt(s);
  }
  // Rotations leave the columns in no particular order, while norm and rank take the first value
  // as the largest.
  std::sort(values.begin(), values.end(), std::greater<>());
  return values;
}

// The length of a vector: the square root of the squares summed in order,
// scaled by the largest magnitude only where that sum overflows or underflows.
double vector_length(const mxArray* x) {
  const std::size_t n = mxGetNumberOfElements(x);
  double sum = 0, largest = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double re = static_cast<double>(real_at(x, i)), im = static_cast<double>(imag_at(x, i));
    sum += re * re + im * im;
    largest = std::max({largest, std::fabs(re), std::fabs(im)});
  }
  // A tiny sum is not relied on, since squares may have underflowed; an all-zero vector is exactly
  // 0 and must return here, before the division by largest. For [3e200 4e200] the sum overflows,
  // so the scaled pass gives 4e200 * sqrt(0.5625 + 1) = 5e200.
  if (std::isfinite(sum) && (sum > 1e-290 || largest == 0)) return std::sqrt(sum);
  // An infinite element decides the length; scaling by it would divide infinity by infinity and
  // give NaN.
  if (!std::isfinite(largest)) return largest;
  double scaled = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double re = static_cast<double>(real_at(x, i)) / largest, im = static_cast<double>(imag_at(x, i)) / largest;
    scaled += re * re + im * im;
  }
  return largest * std::sqrt(scaled);
}

double magnitude(const mxArray* x, std::size_t i) {
  return std::hypot(static_cast<double>(real_at(x, i)), static_cast<double>(imag_at(x, i)));
}

// norm(v), norm(v, p) for vectors (p a number, Inf, -Inf or 'fro');
// norm(A), norm(A, 1), norm(A, Inf), norm(A, 'fro') for matrices.
std::vector<Value> norm(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const mxArray* x = args[0].get();
  if (!is_numeric_like(mxGetClassID(x)))
    throw RunError("norm takes numbers; this is a " + std::string(class_name_of(x)) + " value.");
  if (mxGetNumberOfDimensions_730(x) > 2)
    throw RunError("norm takes vectors and matrices; this is " + shape_text(x) + ".");
  double p = 2;
  bool frobenius = false;
  if (args.size() == 2) {
    if (mxGetClassID(args[1].get()) == mxCHAR_CLASS) {
      const std::string kind = text_of(args[1].get());
      if (kind == "fro")
        frobenius = true;
      else if (kind == "inf" || kind == "Inf")
        p = INFINITY;
      else
        throw RunError("norm takes the kinds 1, 2, Inf, -Inf, a number p and 'fro'; '" + kind + "' is not one.");
    } else {
      p = real_scalar_of(args[1].get(), "The kind of norm");
    }
  }
  const std::size_t n = mxGetNumberOfElements(x), rows = mxGetM(x), columns = mxGetN(x);
  // This follows the parsing of the kind, so an unknown text kind is an error even for an empty
  // array. Later code relies on there being an element 0.
  if (n == 0) return {double_scalar(0)};
  // The Frobenius norm of a matrix is the length of all its elements taken as one vector, so both
  // cases share vector_length.
  if (frobenius || ((is_vector(x) || is_scalar(x)) && p == 2)) return {double_scalar(vector_length(x))};
  if (is_vector(x) || is_scalar(x)) {
    if (std::isnan(p)) throw RunError("The kind of norm cannot be NaN.");
    double result = 0;
    if (std::isinf(p)) {
      // Starting from the first magnitude rather than 0 is what lets the minimum for -Inf work.
      result = magnitude(x, 0);
      for (std::size_t i = 1; i < n; ++i)
        result = p > 0 ? std::max(result, magnitude(x, i)) : std::min(result, magnitude(x, i));
      return {double_scalar(result)};
    }
    for (std::size_t i = 0; i < n; ++i) result += std::pow(magnitude(x, i), p);
    return {double_scalar(p == 1 ? result : std::pow(result, 1 / p))};
  }
  // Kind 1 takes the largest column sum, Inf the largest row sum: for [1 2; 3 4] they are 6 and 7.
  // A kind of -Inf or NaN falls through to the refusal below.
  if (p == 1 || (std::isinf(p) && p > 0)) {
    const bool by_column = p == 1;
    double largest = 0;
    for (std::size_t outer = 0; outer < (by_column ? columns : rows); ++outer) {
      double s = 0;
      for (std::size_t inner = 0; inner < (by_column ? rows : columns); ++inner)
        s += magnitude(x, by_column ? inner + outer * rows : outer + inner * rows);
      largest = std::max(largest, s);
    }
    return {double_scalar(largest)};
  }
  if (p != 2) throw RunError("norm of a matrix takes the kinds 1, 2, Inf and 'fro'; other kinds are not supported.");
  // Only this path goes through real_matrix, so a complex matrix is refused for kind 2 but
  // accepted for the others.
  return {double_scalar(singular_values(real_matrix(x, "norm"), rows, columns)[0])};
}

// det(a): the product of the pivots of elimination with row pivoting, in
// order, its sign flipped for each row swap.
std::vector<Value> det(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  std::vector<double> a = real_matrix(args[0].get(), "det");
  check_square(args[0].get(), "det");
  const std::size_t n = mxGetM(args[0].get());
  // Starting at 1 makes the determinant of a 0-by-0 matrix 1. For [1 2; 3 4] the rows swap and d
  // becomes -1, then -3; the remaining pivot is 2 - 4 / 3 = 2 / 3, which gives -2.
  double d = 1;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t pivot = k;
    for (std::size_t i = k + 1; i < n; ++i)
      if (std::fabs(a[i + k * n]) > std::fabs(a[pivot + k * n])) pivot = i;
    if (pivot != k) {
      for (std::size_t j = 0; j < n; ++j) std::swap(a[k + j * n], a[pivot + j * n]);
      d = -d;
    }
    const double u = a[k + k * n];
    d *= u;
    // The pivot has the largest magnitude at or below the diagonal, so a 0 means nothing is left
    // to eliminate in this column, and dividing by it is avoided.
    if (u == 0) continue;
    for (std::size_t i = k + 1; i < n; ++i) {
      const double f = a[i + k * n] / u;
      for (std::size_t j = k; j < n; ++j) a[i + j * n] -= f * a[k + j * n];
    }
  }
  return {double_scalar(d)};
}

// inv(a): a \ eye(n), with its warning when a is singular.
std::vector<Value> inv(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const mxArray* a = args[0].get();
  // Called for its checks alone; the division below works on the array itself.
  real_matrix(a, "inv");
  check_square(a, "inv");
  const std::size_t n = mxGetM(a);
  const std::size_t dims[2] = {n, n};
  ArrayPtr eye = make_array(mxDOUBLE_CLASS, dims);
  // Only the diagonal is written, so this counts on make_array returning zeros.
  for (std::size_t k = 0; k < n; ++k) mxGetPr(eye.get())[k + k * n] = 1;
  if (n == 0) return {args[0]};
  return {matrix_operation(Op::matrix_left_divide, converted(args[0], mxDOUBLE_CLASS), share(std::move(eye)))};
}

// rank(a), rank(a, tol): the singular values above tol, by default
// max(size(a)) times the spacing of doubles at the largest.
std::vector<Value> rank(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const mxArray* a = args[0].get();
  std::vector<double> v = real_matrix(a, "rank");
  const std::size_t m = mxGetM(a), n = mxGetN(a);
  // Must come before singular_values, whose first value is read next.
  if (m * n == 0) return {double_scalar(0)};
  const std::vector<double> s = singular_values(std::move(v), m, n);
  // For a 2-by-2 matrix whose largest singular value is 1, the tolerance is 2 * 2^-52, about
  // 4.4e-16. An all-zero matrix has rank 0, as 0 is not above even the smallest positive spacing.
  double tol = static_cast<double>(std::max(m, n)) * (std::nextafter(s[0], INFINITY) - s[0]);
  if (args.size() == 2) tol = real_scalar_of(args[1].get(), "The tolerance");
  double count = 0;
  for (double value : s) count += value > tol ? 1 : 0;
  return {double_scalar(count)};
}

constexpr BuiltinEntry kEntries[] = {
    {"magic", magic, 1, "magic(n): an n-by-n matrix whose rows, columns and diagonals have one sum"},
    {"kron", kron, 1, "kron(a, b): each element of a times b, placed as a's elements are"},
    {"trace", trace, 1, "trace(a): the sum of the diagonal of a square matrix"},
    {"dot", dot, 1, "dot(a, b): the sum of conj(a) .* b, for vectors; column by column for matrices"},
    {"cross", cross, 1, "cross(a, b): the cross product of two vectors of three elements"},
    {"norm", norm, 1,
     "norm(v), norm(v, p), norm(A), norm(A, 1), norm(A, Inf), norm(A, 'fro'): lengths and matrix norms"},
    {"det", det, 1, "det(a): the determinant of a square matrix, by elimination with row pivoting"},
    {"inv", inv, 1, "inv(a): the inverse of a square matrix, a \\ eye(n); a warning when a is singular"},
    {"rank", rank, 1, "rank(a), rank(a, tol): the number of singular values above the tolerance"},
};

}  // namespace

// The span refers to a constant array of static duration, so it stays valid for the whole run.
std::span<const BuiltinEntry> matrix_builtins() { return kEntries; }

}  // namespace mexhost::lang
