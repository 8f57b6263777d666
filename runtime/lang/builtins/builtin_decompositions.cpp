// Matrix decompositions through LAPACK: eig, svd, chol, lu, qr, pinv, null.
// Real double matrices of two dimensions; each result is LAPACK's own.
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "builtins.h"
#include "errors.h"

namespace mexhost::lang {

namespace {

// LAPACK's Fortran interface, of 32-bit integers. The library is opened
// privately (RTLD_LOCAL) on first use rather than linked: a plug-in linking
// a LAPACK of its own, of 64-bit integers under the same names, must find
// its own functions, not these.
struct Lapack {
  void (*dsyev)(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
                const int* lwork, int* info);
  void (*dgeev)(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda, double* wr, double* wi,
                double* vl, const int* ldvl, double* vr, const int* ldvr, double* work, const int* lwork, int* info);
  void (*dgesvd)(const char* jobu, const char* jobvt, const int* m, const int* n, double* a, const int* lda, double* s,
                 double* u, const int* ldu, double* vt, const int* ldvt, double* work, const int* lwork, int* info);
  void (*dpotrf)(const char* uplo, const int* n, double* a, const int* lda, int* info);
  void (*dgetrf)(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
  void (*dgeqrf)(const int* m, const int* n, double* a, const int* lda, double* tau, double* work, const int* lwork,
                 int* info);
  void (*dorgqr)(const int* m, const int* n, const int* k, double* a, const int* lda, const double* tau, double* work,
                 const int* lwork, int* info);
};

constexpr const char* kLapackLibrary = "liblapack.so.3";

// The functions, or a RunError saying why the library could not be used.
const Lapack& lapack() {
  static const Lapack functions = [] {
    void* library = dlopen(kLapackLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
      throw RunError(std::string("The decompositions need LAPACK, which could not be loaded: ") + dlerror());
    auto symbol = [library](const char* name) {
      void* f = dlsym(library, name);
      if (f == nullptr) throw RunError(std::string(kLapackLibrary) + " has no " + name + ".");
      return f;
    };
    Lapack l{};
    l.dsyev = reinterpret_cast<decltype(l.dsyev)>(symbol("dsyev_"));
    l.dgeev = reinterpret_cast<decltype(l.dgeev)>(symbol("dgeev_"));
    l.dgesvd = reinterpret_cast<decltype(l.dgesvd)>(symbol("dgesvd_"));
    l.dpotrf = reinterpret_cast<decltype(l.dpotrf)>(symbol("dpotrf_"));
    l.dgetrf = reinterpret_cast<decltype(l.dgetrf)>(symbol("dgetrf_"));
    l.dgeqrf = reinterpret_cast<decltype(l.dgeqrf)>(symbol("dgeqrf_"));
    l.dorgqr = reinterpret_cast<decltype(l.dorgqr)>(symbol("dorgqr_"));
    return l;
  }();
  return functions;
}

// A matrix as LAPACK takes it: column-major doubles, with its sizes.
struct Matrix {
  std::size_t m = 0, n = 0;
  std::vector<double> data;
  double& at(std::size_t i, std::size_t j) { return data[i + j * m]; }
  double at(std::size_t i, std::size_t j) const { return data[i + j * m]; }
};

Matrix matrix_argument(const mxArray* x, const char* name) {
  if (!is_numeric_like(mxGetClassID(x)))
    throw RunError(std::string(name) + " takes numbers; this is a " + class_name_of(x) + " value.");
  if (mxIsComplex(x)) throw RunError(std::string(name) + " of a complex matrix is not supported.");
  if (mxIsSparse(x)) throw RunError(std::string(name) + " of a sparse matrix is not supported; use full first.");
  if (mxGetNumberOfDimensions_730(x) > 2)
    throw RunError(std::string(name) + " takes matrices of two dimensions; this is " + shape_text(x) + ".");
  Matrix a{mxGetM(x), mxGetN(x), std::vector<double>(mxGetNumberOfElements(x))};
  if (a.m > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2) ||
      a.n > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2))
    throw RunError(std::string(name) + " takes matrices of fewer than 2^30 rows and columns.");
  for (std::size_t i = 0; i < a.data.size(); ++i) {
    a.data[i] = static_cast<double>(real_at(x, i));
    if (!std::isfinite(a.data[i])) throw RunError(std::string(name) + " needs a matrix of finite values.");
  }
  return a;
}

void check_square(const Matrix& a, const char* name) {
  if (a.m != a.n)
    throw RunError(std::string(name) + " needs a square matrix; this is " + std::to_string(a.m) + "x" +
                   std::to_string(a.n) + ".");
}

Value value_of(const Matrix& a) {
  ArrayPtr out = make_array(mxDOUBLE_CLASS, Dims{a.m, a.n});
  std::copy(a.data.begin(), a.data.end(), mxGetPr(out.get()));
  return share(std::move(out));
}

Value complex_value(std::size_t m, std::size_t n, const std::vector<double>& re, const std::vector<double>& im) {
  ArrayPtr out = make_array(mxDOUBLE_CLASS, Dims{m, n}, true);
  for (std::size_t i = 0; i < re.size(); ++i) set_element(out.get(), i, re[i], im[i]);
  return without_zero_imaginary(share(std::move(out)));
}

int lapack_size(std::size_t v) { return static_cast<int>(std::max<std::size_t>(v, 1)); }

void check_info(int info, const char* name) {
  if (info < 0) throw RunError(std::string("LAPACK refused an argument of ") + name + ": a fault of the host.");
  if (info > 0) throw RunError(std::string(name) + " did not converge.");
}

bool symmetric(const Matrix& a) {
  for (std::size_t j = 0; j < a.n; ++j)
    for (std::size_t i = j + 1; i < a.m; ++i)
      if (a.at(i, j) != a.at(j, i)) return false;
  return true;
}

// e = eig(A), [V, D] = eig(A): A*V = V*D. A symmetric A has real values in
// ascending order and orthonormal vectors; any other may have complex ones,
// in conjugate pairs, each vector of length 1.
std::vector<Value> eig(Workspace&, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 1, 1);
  Matrix a = matrix_argument(args[0].get(), "eig");
  check_square(a, "eig");
  const int n = static_cast<int>(a.n), lda = lapack_size(a.n);
  const bool vectors = nlhs >= 2;
  if (a.n == 0) return {share(make_array(mxDOUBLE_CLASS, Dims{0, 1})), value_of(a)};
  if (symmetric(a)) {
    std::vector<double> w(a.n);
    double query = 0;
    int lwork = -1, info = 0;
    lapack().dsyev(vectors ? "V" : "N", "L", &n, a.data.data(), &lda, w.data(), &query, &lwork, &info);
    lwork = static_cast<int>(query);
    std::vector<double> work(static_cast<std::size_t>(std::max(lwork, 1)));
    lapack().dsyev(vectors ? "V" : "N", "L", &n, a.data.data(), &lda, w.data(), work.data(), &lwork, &info);
    check_info(info, "eig");
    Matrix d{a.n, a.n, std::vector<double>(a.n * a.n)};
    for (std::size_t k = 0; k < a.n; ++k) d.at(k, k) = w[k];
    if (!vectors) return {value_of(Matrix{a.n, 1, w})};
    return {value_of(a), value_of(d)};
  }
  std::vector<double> wr(a.n), wi(a.n), vr(vectors ? a.n * a.n : 1);
  double query = 0;
  int lwork = -1, info = 0;
  const int ldvr = vectors ? lda : 1, one = 1;
  lapack().dgeev("N", vectors ? "V" : "N", &n, a.data.data(), &lda, wr.data(), wi.data(), nullptr, &one, vr.data(),
                 &ldvr, &query, &lwork, &info);
  lwork = static_cast<int>(query);
  std::vector<double> work(static_cast<std::size_t>(std::max(lwork, 1)));
  lapack().dgeev("N", vectors ? "V" : "N", &n, a.data.data(), &lda, wr.data(), wi.data(), nullptr, &one, vr.data(),
                 &ldvr, work.data(), &lwork, &info);
  check_info(info, "eig");
  if (!vectors) return {complex_value(a.n, 1, wr, wi)};
  // A complex pair's vectors are stored as the real part in column k and
  // the imaginary part in column k+1.
  std::vector<double> vre(a.n * a.n), vim(a.n * a.n), dre(a.n * a.n, 0), dim(a.n * a.n, 0);
  for (std::size_t k = 0; k < a.n; ++k) {
    dre[k + k * a.n] = wr[k];
    dim[k + k * a.n] = wi[k];
    if (wi[k] == 0) {
      for (std::size_t i = 0; i < a.n; ++i) vre[i + k * a.n] = vr[i + k * a.n];
    } else if (wi[k] > 0 && k + 1 < a.n) {
      for (std::size_t i = 0; i < a.n; ++i) {
        vre[i + k * a.n] = vre[i + (k + 1) * a.n] = vr[i + k * a.n];
        vim[i + k * a.n] = vr[i + (k + 1) * a.n];
        vim[i + (k + 1) * a.n] = -vr[i + (k + 1) * a.n];
      }
    }
  }
  return {complex_value(a.n, a.n, vre, vim), complex_value(a.n, a.n, dre, dim)};
}

// The thin or full singular value decomposition of a: A = U*S*V'.
struct Singular {
  std::vector<double> s;
  Matrix u, vt;
};

Singular decompose(Matrix a, bool vectors, bool economy) {
  const int m = static_cast<int>(a.m), n = static_cast<int>(a.n), lda = lapack_size(a.m);
  const std::size_t k = std::min(a.m, a.n);
  Singular r{std::vector<double>(k), Matrix{a.m, economy ? k : a.m, {}}, Matrix{economy ? k : a.n, a.n, {}}};
  r.u.data.resize(vectors ? r.u.m * r.u.n : 1);
  r.vt.data.resize(vectors ? r.vt.m * r.vt.n : 1);
  if (a.m == 0 || a.n == 0) {
    for (std::size_t i = 0; vectors && i < std::min(r.u.m, r.u.n); ++i) r.u.at(i, i) = 1;
    for (std::size_t i = 0; vectors && i < std::min(r.vt.m, r.vt.n); ++i) r.vt.at(i, i) = 1;
    return r;
  }
  const char* job = !vectors ? "N" : economy ? "S" : "A";
  const int ldu = lapack_size(a.m), ldvt = lapack_size(r.vt.m);
  double query = 0;
  int lwork = -1, info = 0;
  lapack().dgesvd(job, job, &m, &n, a.data.data(), &lda, r.s.data(), r.u.data.data(), &ldu, r.vt.data.data(), &ldvt,
                  &query, &lwork, &info);
  lwork = static_cast<int>(query);
  std::vector<double> work(static_cast<std::size_t>(std::max(lwork, 1)));
  lapack().dgesvd(job, job, &m, &n, a.data.data(), &lda, r.s.data(), r.u.data.data(), &ldu, r.vt.data.data(), &ldvt,
                  work.data(), &lwork, &info);
  check_info(info, "svd");
  return r;
}

Matrix transposed(const Matrix& a) {
  Matrix t{a.n, a.m, std::vector<double>(a.data.size())};
  for (std::size_t j = 0; j < a.n; ++j)
    for (std::size_t i = 0; i < a.m; ++i) t.at(j, i) = a.at(i, j);
  return t;
}

// s = svd(A), [U, S, V] = svd(A), svd(A, 'econ') (or 0): the singular
// values, largest first; U and V orthonormal, A = U*S*V'.
std::vector<Value> svd(Workspace&, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 1, 2);
  Matrix a = matrix_argument(args[0].get(), "svd");
  bool economy = false;
  if (args.size() == 2) {
    const mxArray* option = args[1].get();
    economy = mxIsChar(option) ? text_of(option) == "econ" : real_scalar_of(option, "The option") == 0;
    if (mxIsChar(option) && !economy) throw RunError("svd takes the option 'econ' or 0.");
  }
  if (nlhs <= 1) return {value_of(Matrix{std::min(a.m, a.n), 1, decompose(a, false, false).s})};
  Singular r = decompose(a, true, economy);
  Matrix s{r.u.n, r.vt.m, std::vector<double>(r.u.n * r.vt.m)};
  for (std::size_t k = 0; k < r.s.size(); ++k) s.at(k, k) = r.s[k];
  return {value_of(r.u), value_of(s), value_of(transposed(r.vt))};
}

// R = chol(A), [R, p] = chol(A): the upper triangle with R'*R = A of a
// symmetric positive definite A. With p, a matrix that is not gives p > 0
// (the order of the leading minor that failed) and R of the rows before it.
std::vector<Value> chol(Workspace&, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 1, 2);
  Matrix a = matrix_argument(args[0].get(), "chol");
  check_square(a, "chol");
  bool lower = false;
  if (args.size() == 2) {
    const std::string triangle = text_argument(args[1], "The triangle");
    if (triangle != "upper" && triangle != "lower") throw RunError("chol takes 'upper' or 'lower'.");
    lower = triangle == "lower";
  }
  const int n = static_cast<int>(a.n), lda = lapack_size(a.n);
  int info = 0;
  if (a.n != 0) lapack().dpotrf("U", &n, a.data.data(), &lda, &info);
  if (info < 0) check_info(info, "chol");
  if (info > 0 && nlhs < 2) throw RunError("chol needs a symmetric positive definite matrix.");
  const std::size_t kept = info > 0 ? static_cast<std::size_t>(info - 1) : a.n;
  Matrix r{kept, kept, std::vector<double>(kept * kept)};
  for (std::size_t j = 0; j < kept; ++j)
    for (std::size_t i = 0; i <= j; ++i) r.at(i, j) = a.at(i, j);
  return {value_of(lower ? transposed(r) : r), double_scalar(info)};
}

// [L, U] = lu(A): A = L*U with L a row permutation of a unit lower
// triangle; [L, U, P] = lu(A): P*A = L*U with L unit lower triangular;
// Y = lu(A): L and U in one matrix, as LAPACK leaves them.
std::vector<Value> lu(Workspace&, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 1, 1);
  Matrix a = matrix_argument(args[0].get(), "lu");
  const int m = static_cast<int>(a.m), n = static_cast<int>(a.n), lda = lapack_size(a.m);
  const std::size_t k = std::min(a.m, a.n);
  std::vector<int> pivots(std::max<std::size_t>(k, 1));
  int info = 0;
  if (k != 0) lapack().dgetrf(&m, &n, a.data.data(), &lda, pivots.data(), &info);
  if (info < 0) check_info(info, "lu");
  if (nlhs <= 1) return {value_of(a)};
  Matrix l{a.m, k, std::vector<double>(a.m * k)}, u{k, a.n, std::vector<double>(k * a.n)};
  for (std::size_t j = 0; j < a.n; ++j)
    for (std::size_t i = 0; i < a.m; ++i) {
      if (i <= j && i < k) u.at(i, j) = a.at(i, j);
      if (i > j && j < k) l.at(i, j) = a.at(i, j);
      if (i == j && j < k) l.at(i, j) = 1;
    }
  // The row order the pivots made: row r of P*A is row order[r] of A.
  std::vector<std::size_t> order(a.m);
  for (std::size_t i = 0; i < a.m; ++i) order[i] = i;
  for (std::size_t i = 0; i < k; ++i) std::swap(order[i], order[static_cast<std::size_t>(pivots[i] - 1)]);
  if (nlhs >= 3) {
    Matrix p{a.m, a.m, std::vector<double>(a.m * a.m)};
    for (std::size_t r = 0; r < a.m; ++r) p.at(r, order[r]) = 1;
    return {value_of(l), value_of(u), value_of(p)};
  }
  Matrix permuted{a.m, k, std::vector<double>(a.m * k)};
  for (std::size_t r = 0; r < a.m; ++r)
    for (std::size_t j = 0; j < k; ++j) permuted.at(order[r], j) = l.at(r, j);
  return {value_of(permuted), value_of(u)};
}

// [Q, R] = qr(A), qr(A, 0) (or 'econ'): A = Q*R with Q orthonormal and R
// upper triangular; R = qr(A) alone gives R.
std::vector<Value> qr(Workspace&, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 1, 2);
  Matrix a = matrix_argument(args[0].get(), "qr");
  bool economy = false;
  if (args.size() == 2) {
    const mxArray* option = args[1].get();
    economy = mxIsChar(option) ? text_of(option) == "econ" : real_scalar_of(option, "The option") == 0;
    if (!economy) throw RunError("qr takes the option 'econ' or 0.");
  }
  const std::size_t k = std::min(a.m, a.n);
  const std::size_t q_columns = economy ? k : a.m;
  const int m = static_cast<int>(a.m), n = static_cast<int>(a.n), lda = lapack_size(a.m);
  std::vector<double> tau(std::max<std::size_t>(k, 1));
  int info = 0, lwork = -1;
  double query = 0;
  if (k != 0) {
    lapack().dgeqrf(&m, &n, a.data.data(), &lda, tau.data(), &query, &lwork, &info);
    lwork = static_cast<int>(query);
    std::vector<double> work(static_cast<std::size_t>(std::max(lwork, 1)));
    lapack().dgeqrf(&m, &n, a.data.data(), &lda, tau.data(), work.data(), &lwork, &info);
    check_info(info, "qr");
  }
  Matrix r{economy ? k : a.m, a.n, std::vector<double>((economy ? k : a.m) * a.n)};
  for (std::size_t j = 0; j < a.n; ++j)
    for (std::size_t i = 0; i <= j && i < r.m; ++i) r.at(i, j) = a.at(i, j);
  if (nlhs <= 1) return {value_of(r)};
  Matrix q{a.m, q_columns, std::vector<double>(a.m * q_columns)};
  for (std::size_t j = 0; j < std::min(q_columns, a.n); ++j)
    for (std::size_t i = 0; i < a.m; ++i) q.at(i, j) = a.at(i, j);
  if (k != 0) {
    const int columns = static_cast<int>(q_columns), reflectors = static_cast<int>(k);
    lwork = -1;
    lapack().dorgqr(&m, &columns, &reflectors, q.data.data(), &lda, tau.data(), &query, &lwork, &info);
    lwork = static_cast<int>(query);
    std::vector<double> work(static_cast<std::size_t>(std::max(lwork, 1)));
    lapack().dorgqr(&m, &columns, &reflectors, q.data.data(), &lda, tau.data(), work.data(), &lwork, &info);
    check_info(info, "qr");
  } else {
    for (std::size_t i = 0; i < std::min(q.m, q.n); ++i) q.at(i, i) = 1;
  }
  return {value_of(q), value_of(r)};
}

// The singular values above the tolerance: max(size(A)) * eps(largest), or tol.
double tolerance_of(const Singular& r, const Matrix& a, std::span<const Value> args, std::size_t at) {
  if (args.size() > at) return real_scalar_of(args[at].get(), "The tolerance");
  const double largest = r.s.empty() ? 0 : r.s[0];
  return static_cast<double>(std::max(a.m, a.n)) * (std::nextafter(largest, INFINITY) - largest);
}

// pinv(A), pinv(A, tol): the pseudo-inverse, V * S^+ * U', singular values
// at or below the tolerance taken as zero.
std::vector<Value> pinv(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const Matrix a = matrix_argument(args[0].get(), "pinv");
  const Singular r = decompose(a, true, true);
  const double tol = tolerance_of(r, a, args, 1);
  Matrix p{a.n, a.m, std::vector<double>(a.n * a.m)};
  for (std::size_t k = 0; k < r.s.size(); ++k) {
    if (!(r.s[k] > tol)) continue;
    for (std::size_t j = 0; j < a.m; ++j)
      for (std::size_t i = 0; i < a.n; ++i) p.at(i, j) += r.vt.at(k, i) * r.u.at(j, k) / r.s[k];
  }
  return {value_of(p)};
}

// null(A): an orthonormal basis of the vectors A maps to zero, from the
// right singular vectors of the values at or below the tolerance.
std::vector<Value> null_space(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const Matrix a = matrix_argument(args[0].get(), "null");
  const Singular r = decompose(a, true, false);
  const double tol = tolerance_of(r, a, args, 1);
  std::size_t rank = 0;
  while (rank < r.s.size() && r.s[rank] > tol) ++rank;
  Matrix basis{a.n, a.n - rank, std::vector<double>(a.n * (a.n - rank))};
  for (std::size_t k = rank; k < a.n; ++k)
    for (std::size_t i = 0; i < a.n; ++i) basis.at(i, k - rank) = r.vt.at(k, i);
  return {value_of(basis)};
}

constexpr BuiltinEntry kEntries[] = {
    {"eig", eig, 2, "e = eig(A), [V, D] = eig(A): the eigenvalues and vectors of a square matrix, A*V = V*D"},
    {"svd", svd, 3, "s = svd(A), [U, S, V] = svd(A), svd(A, 'econ'): the singular values, A = U*S*V'"},
    {"chol", chol, 2, "R = chol(A), [R, p] = chol(A), chol(A, 'lower'): R'*R = A of a positive definite A"},
    {"lu", lu, 3, "[L, U] = lu(A), [L, U, P] = lu(A): A = L*U (P*A = L*U), partial pivoting"},
    {"qr", qr, 2, "[Q, R] = qr(A), qr(A, 0): A = Q*R, Q orthonormal and R upper triangular"},
    {"pinv", pinv, 1, "pinv(A), pinv(A, tol): the pseudo-inverse, through the singular values above tol"},
    {"null", null_space, 1, "null(A): an orthonormal basis of the vectors A maps to zero"},
};

}  // namespace

std::span<const BuiltinEntry> decomposition_builtins() { return kEntries; }

}  // namespace mexhost::lang
