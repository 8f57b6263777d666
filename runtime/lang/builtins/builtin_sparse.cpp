// Built-ins of sparse matrices: sparse, full, issparse, nnz, nonzeros, and
// transpose and ctranspose by name, as plug-ins call them.
#include <string>
#include <vector>

#include "arithmetic.h"
#include "builtins.h"
#include "errors.h"
#include "mx_host.h"
#include "sparse_values.h"

namespace mexhost::lang {

namespace {

// Builds the argument checks around the sparse helpers and counts or collects nonzero elements.
// Each built-in first checks how many arguments it was given, then either passes them to a shared
// helper, as sparse, full and the two transposes do, or reads the elements itself. nnz and
// nonzeros have two routes that must agree on what is nonzero: the stored entries of a sparse
// matrix, and nonzero_at for every element of a full one. kEntries ties the functions to the names
// they are called by.
std::size_t size_argument(const Value& v, const char* what) {
  const double d = real_scalar_of(v.get(), what);
  // Written as a negation so that NaN is refused too, as it fails every comparison. The trip
  // through std::size_t catches fractions: 2.5 becomes 2, which is not 2.5.
  if (!(d >= 0) || d != static_cast<double>(static_cast<std::size_t>(d)))
    throw RunError(std::string("The ") + what + " must be a whole number from 0.");
  return static_cast<std::size_t>(d);
}

// The largest index in a, from 1; 0 when a is empty.
std::size_t largest_index(const mxArray* a) {
  // Starting from 0 makes an array of negative numbers give 0, and std::max keeps its first
  // argument when the second is NaN, so a NaN is passed over.
  long double most = 0;
  for (std::size_t k = 0; k < mxGetNumberOfElements(a); ++k) most = std::max(most, real_at(a, k));
  // An infinite maximum gives 0 because it cannot be converted to an integer; a fraction is cut
  // off, so 2.7 gives 2.
  return is_finite_value(most) && most > 0 ? static_cast<std::size_t>(most) : 0;
}

// sparse(A), sparse(m, n), sparse(i, j, v), sparse(i, j, v, m, n), sparse(i, j, v, m, n, nzmax).
std::vector<Value> sparse(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 6);
  switch (args.size()) {
    case 1: return {sparse_of(args[0])};
    case 2: {
      // One empty array serves as rows, columns and values alike: with no triplets, sparse(3, 4)
      // is a 3-by-4 matrix of zeros.
      const Value none = empty_double();
      return {sparse_from_triplets(none.get(), none.get(), none.get(), size_argument(args[0], "row count"),
                                   size_argument(args[1], "column count"))};
    }
    // The size follows from the indices: i = [1 3] and j = [2 2] make a 3-by-2 matrix.
    case 3:
      return {sparse_from_triplets(args[0].get(), args[1].get(), args[2].get(), largest_index(args[0].get()),
                                   largest_index(args[1].get()))};
    case 4: throw RunError("sparse(i, j, v, m) needs the column count too: sparse(i, j, v, m, n).");
    default:
      return {sparse_from_triplets(args[0].get(), args[1].get(), args[2].get(), size_argument(args[3], "row count"),
                                   size_argument(args[4], "column count"))};
  }
}

std::vector<Value> full(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  return {full_of(args[0])};
}

std::vector<Value> issparse(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  return {logical_scalar(mxIsSparse(args[0].get()))};
}

// The imaginary part counts as well, so 0+2i is nonzero, and so is NaN.
bool nonzero_at(const mxArray* a, std::size_t k) {
  const long double re = real_at(a, k);
  return re != 0 || imag_at(a, k) != 0 || is_nan_value(re);
}

void check_numbers(const Value& v, const char* name) {
  if (!is_numeric_like(mxGetClassID(v.get())))
    throw RunError(std::string(name) + " takes numbers; this is a " + class_name_of(v.get()) + " value.");
}

std::vector<Value> nnz(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  check_numbers(args[0], "nnz");
  const mxArray* a = args[0].get();
  double count = 0;
  if (mxIsSparse(a)) {  // its stored values only: its full form may not fit in memory
    // The values are tested again, so an entry stored with the value zero is not counted; NaN
    // differs from 0 and is, as in nonzero_at.
    for (const SparseEntry& e : sparse_entries(a)) count += e.re != 0 || e.im != 0;
  } else {
    for (std::size_t k = 0; k < mxGetNumberOfElements(a); ++k) count += nonzero_at(a, k);
  }
  return {double_scalar(count)};
}

// The nonzero values in column-major order, as a column of a's class.
std::vector<Value> nonzeros(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  check_numbers(args[0], "nonzeros");
  const mxArray* a = args[0].get();
  // Linear indices from 0, gathered first because the result's length must be known before it is
  // made.
  std::vector<std::size_t> places;
  if (mxIsSparse(a)) {  // its stored values only: its full form may not fit in memory
    // The index counts all elements, not just stored ones: row 1 of column 2 in a matrix of 4 rows
    // is 1 + 2 * 4 = 9. The order is the one sparse_entries gives; nothing here sorts.
    for (const SparseEntry& e : sparse_entries(a))
      if (e.re != 0 || e.im != 0) places.push_back(e.row + e.column * mxGetM(a));
  } else {
    for (std::size_t k = 0; k < mxGetNumberOfElements(a); ++k)
      if (nonzero_at(a, k)) places.push_back(k);
  }
  // With no nonzero element the result is 0-by-1.
  const std::size_t dims[2] = {places.size(), 1};
  ArrayPtr out = make_array(mxGetClassID(a), dims, mxIsComplex(a));
  for (std::size_t k = 0; k < places.size(); ++k) copy_element(a, places[k], out.get(), k);
  return {share(std::move(out))};
}

std::vector<Value> transpose_function(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  return {transpose(args[0], false)};
}

std::vector<Value> ctranspose_function(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  return {transpose(args[0], true)};
}

constexpr BuiltinEntry kEntries[] = {
    {"sparse", sparse, 1,
     "sparse(A), sparse(m, n), sparse(i, j, v), sparse(i, j, v, m, n): a sparse double or logical matrix; values "
     "at one place are added"},
    {"full", full, 1, "full(S): S as a full matrix"},
    {"issparse", issparse, 1, "issparse(x): whether x is sparse"},
    {"nnz", nnz, 1, "nnz(x): the number of nonzero elements"},
    {"nonzeros", nonzeros, 1, "nonzeros(x): the nonzero values, column by column, as a column"},
    {"transpose", transpose_function, 1, "transpose(x): x.', sparse for a sparse x"},
    {"ctranspose", ctranspose_function, 1, "ctranspose(x): x', sparse for a sparse x"},
};

}  // namespace

// The span points into kEntries, which has static storage, so it stays valid after the return.
std::span<const BuiltinEntry> sparse_builtins() { return kEntries; }

}  // namespace mexhost::lang
