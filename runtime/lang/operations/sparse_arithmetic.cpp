/*
 * Computes on sparse matrices through lists of their stored entries. Operands are read by
 * sparse_entries, ordered by column and then row; values are worked out in long double, filtered
 * by keep so that zeros drop out, and rebuilt as a sparse array. sparse_elementwise takes only
 * certain sums and products and gives nullopt for the rest, which tells the caller that no result
 * was made.
 */
#include "sparse_arithmetic.h"

#include <cmath>
#include <complex>
#include <vector>

#include "errors.h"
#include "mx_host.h"
#include "sparse_values.h"

namespace mexhost::lang {

namespace {

using Complex = std::complex<long double>;

Complex value_of(const SparseEntry& e) { return {e.re, e.im}; }

// The entries kept: a value that came out zero is not stored.
void keep(std::vector<SparseEntry>& out, std::size_t row, std::size_t column, Complex v) {
  if (v.real() != 0 || v.imag() != 0 || std::isnan(static_cast<double>(v.real())))
    out.push_back({row, column, v.real(), v.imag()});
}

Value sparse_result(std::size_t m, std::size_t n, const std::vector<SparseEntry>& entries) {
  // Complex storage follows the values kept, not the operands: i times i is stored as the real -1.
  bool complex = false;
  for (const SparseEntry& e : entries) complex = complex || e.im != 0;
  return sparse_from_entries(mxDOUBLE_CLASS, complex, m, n, entries);
}

bool all_finite(const mxArray* a) {
  // Asked of a full factor before scaling: places that s does not store are skipped, but 0 times
  // Inf or NaN is NaN, which skipping would lose.
  for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i)
    if (!is_finite_value(real_at(a, i)) || !is_finite_value(imag_at(a, i))) return false;
  return true;
}

// a + b or a - b of two sparse matrices of one size: their entries merged column by column.
Value sparse_sum(const mxArray* a, const mxArray* b, bool subtract) {
  const std::vector<SparseEntry> x = sparse_entries(a), y = sparse_entries(b);
  std::vector<SparseEntry> out;
  std::size_t i = 0, k = 0;
  const Complex sign = subtract ? -1 : 1;
  auto before = [](const SparseEntry& p, const SparseEntry& q) {
    return p.column != q.column ? p.column < q.column : p.row < q.row;
  };
  // The merge needs both lists in the same order. Only y's values take the sign, even where x has
  // no entry, so 0 - 3 stores -3; equal places combine, and 5 - 5 is dropped by keep.
  while (i < x.size() || k < y.size()) {
    if (k == y.size() || (i < x.size() && before(x[i], y[k]))) {
      keep(out, x[i].row, x[i].column, value_of(x[i]));
      ++i;
    } else if (i == x.size() || before(y[k], x[i])) {
      keep(out, y[k].row, y[k].column, sign * value_of(y[k]));
      ++k;
    } else {
      keep(out, x[i].row, x[i].column, value_of(x[i]) + sign * value_of(y[k]));
      ++i, ++k;
    }
  }
  return sparse_result(mxGetM(a), mxGetN(a), out);
}

// s .* f: each stored value of s times f's element at its place (f a scalar,
// a full matrix of s's size, or sparse).
Value sparse_scaled(const mxArray* s, const mxArray* f) {
  std::vector<SparseEntry> out;
  const std::size_t m = mxGetM(s);
  if (mxIsSparse(f)) {
    // The deleter does nothing, because f still belongs to the caller. The full copy allows lookup
    // by place and ends the recursion after one level.
    const Value full = full_of(Value(f, [](const mxArray*) {}));
    return sparse_scaled(s, full.get());
  }
  const bool scalar = mxGetNumberOfElements(f) == 1;
  for (const SparseEntry& e : sparse_entries(s)) {
    const std::size_t at = scalar ? 0 : e.row + e.column * m;
    keep(out, e.row, e.column, value_of(e) * Complex(real_at(f, at), imag_at(f, at)));
  }
  return sparse_result(m, mxGetN(s), out);
}

bool same_size(const mxArray* a, const mxArray* b) {
  return mxGetNumberOfDimensions_730(b) == 2 && mxGetM(a) == mxGetM(b) && mxGetN(a) == mxGetN(b);
}

}  // namespace

std::optional<Value> sparse_elementwise(Op op, const Value& a, const Value& b) {
  const mxArray* pa = a.get();
  const mxArray* pb = b.get();
  const bool sa = mxIsSparse(pa), sb = mxIsSparse(pb);
  if (!sa && !sb) return std::nullopt;
  if ((op == Op::add || op == Op::subtract) && sa && sb && same_size(pa, pb))
    return sparse_sum(pa, pb, op == Op::subtract);
  if (op != Op::times) return std::nullopt;
  const mxArray* s = sa ? pa : pb;
  const mxArray* f = sa ? pb : pa;
  if (!is_numeric_like(mxGetClassID(f)) || is_integer_class(mxGetClassID(f)) || mxIsSingle(f)) return std::nullopt;
  // A 1-by-1 sparse s with a larger f is turned away too, since its one entry would have to spread
  // over all of f.
  if (!(mxGetNumberOfElements(f) == 1 || same_size(s, f)) || (!mxIsSparse(f) && !all_finite(f))) return std::nullopt;
  return sparse_scaled(s, f);
}

Value sparse_times_sparse(const Value& a, const Value& b) {
  const mxArray* pa = a.get();
  const mxArray* pb = b.get();
  const std::size_t m = mxGetM(pa), n = mxGetN(pb);
  // A's columns as runs of its entries; each column of C gathered in a dense
  // accumulator, its terms added in order of k as the full product adds them.
  const std::vector<SparseEntry> x = sparse_entries(pa);
  // Column k of A is the run of x from start[k] up to start[k + 1]. Columns with 2, 0 and 1
  // entries are counted as 0, 2, 0, 1 and summed to 0, 2, 2, 3, so column 1 gets the empty run
  // from 2 to 2.
  std::vector<std::size_t> start(mxGetN(pa) + 1, 0);
  for (const SparseEntry& e : x) ++start[e.column + 1];
  for (std::size_t k = 0; k + 1 < start.size(); ++k) start[k + 1] += start[k];
  std::vector<Complex> column(m);
  std::vector<bool> touched(m, false);
  std::vector<SparseEntry> out;
  std::vector<SparseEntry> y = sparse_entries(pb);
  std::size_t next = 0;
  for (std::size_t j = 0; j < n; ++j) {
    stop_if_interrupted();
    // next carries on from column to column, because y is ordered by column. B's row index picks a
    // column of A, so A must have as many columns as B has rows; matrix_times checks that before
    // calling.
    for (; next < y.size() && y[next].column == j; ++next) {
      const std::size_t k = y[next].row;
      for (std::size_t p = start[k]; p < start[k + 1]; ++p) {
        column[x[p].row] += value_of(x[p]) * value_of(y[next]);
        touched[x[p].row] = true;
      }
    }
    // Scanning the rows in order keeps C's entries sorted. Both work arrays are reset here, or
    // this column's sums would leak into the next.
    for (std::size_t i = 0; i < m; ++i)
      if (touched[i]) {
        keep(out, i, j, column[i]);
        column[i] = 0;
        touched[i] = false;
      }
  }
  return sparse_result(m, n, out);
}

Value sparse_abs(const Value& a) {
  std::vector<SparseEntry> out;
  // Places not stored have magnitude 0 and need no visit; a stored 3 + 4i becomes the real 5.
  for (const SparseEntry& e : sparse_entries(a.get())) keep(out, e.row, e.column, std::abs(value_of(e)));
  return sparse_result(mxGetM(a.get()), mxGetN(a.get()), out);
}

Value sparse_reduce(const Value& a, std::size_t k, bool any) {
  const mxArray* p = a.get();
  const std::size_t m = mxGetM(p), n = mxGetN(p);
  // k = 0 reduces down the columns to a 1-by-n row; any other k reduces along the rows to an
  // m-by-1 column.
  const std::size_t length = k == 0 ? n : m;
  std::vector<Complex> totals(length);
  std::vector<bool> seen(length, false);
  for (const SparseEntry& e : sparse_entries(p)) {
    const std::size_t at = k == 0 ? e.column : e.row;
    // For any, the total is a flag of 0 or 1. A column storing 2 and -2 sums to 0, which keep
    // drops, while any gives 1.
    totals[at] = any ? Complex(totals[at].real() != 0 || value_of(e) != Complex(0), 0) : totals[at] + value_of(e);
    seen[at] = true;
  }
  std::vector<SparseEntry> out;
  for (std::size_t at = 0; at < length; ++at)
    if (seen[at]) keep(out, k == 0 ? 0 : at, k == 0 ? at : 0, totals[at]);
  if (!any) return sparse_result(k == 0 ? 1 : m, k == 0 ? n : 1, out);
  return sparse_from_entries(mxLOGICAL_CLASS, false, k == 0 ? 1 : m, k == 0 ? n : 1, out);
}

}  // namespace mexhost::lang
