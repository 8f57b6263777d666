#include "sparse_values.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "errors.h"
#include "mx_host.h"

namespace mexhost::lang {

namespace {

bool before(const SparseEntry& a, const SparseEntry& b) {
  return a.column != b.column ? a.column < b.column : a.row < b.row;
}

void check_sparse_class(const mxArray* a, const char* what) {
  if (!mxIsDouble(a) && !mxIsLogical(a))
    throw RunError(std::string(what) + " takes double or logical values; this is a " + class_name_of(a) + " value.");
  if (mxGetNumberOfDimensions_730(a) > 2)
    throw RunError(std::string(what) + " takes a matrix; this is " + shape_text(a) + ".");
}

std::vector<std::size_t> indices_of(const mxArray* a, const char* what) {
  std::vector<std::size_t> out;
  for (std::size_t k = 0; k < mxGetNumberOfElements(a); ++k) {
    const long double v = real_at(a, k);
    if (!(v >= 1) || v != std::floor(v) || !is_finite_value(v))
      throw RunError(std::string("The ") + what + " indices must be whole numbers from 1.");
    out.push_back(static_cast<std::size_t>(v) - 1);
  }
  return out;
}

}  // namespace

Value sparse_from_entries(mxClassID class_id, bool complex, std::size_t m, std::size_t n,
                          const std::vector<SparseEntry>& entries) {
  ArrayPtr s(class_id == mxLOGICAL_CLASS ? mxCreateSparseLogicalMatrix_730(m, n, entries.size())
                                         : mxCreateSparse_730(m, n, entries.size(), complex ? mxCOMPLEX : mxREAL));
  std::size_t* ir = mxGetIr_730(s.get());
  std::size_t* jc = mxGetJc_730(s.get());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    ir[k] = entries[k].row;
    set_element(s.get(), k, entries[k].re, entries[k].im);  // the k-th stored value
    ++jc[entries[k].column + 1];
  }
  for (std::size_t j = 0; j < n; ++j) jc[j + 1] += jc[j];
  return share(std::move(s));
}

void for_each_sparse_entry(const mxArray* a, const std::function<void(const SparseEntry&)>& visit) {
  const std::size_t* ir = mxGetIr_730(a);
  const std::size_t* jc = mxGetJc_730(a);
  const double* pr = mxIsDouble(a) ? mxGetPr(a) : nullptr;
  const double* pi = mxIsComplex(a) ? mxGetPi(a) : nullptr;
  const mxLogical* truth = mxIsLogical(a) ? mxGetLogicals(a) : nullptr;
  for (std::size_t j = 0; j < mxGetN(a); ++j)
    for (std::size_t k = jc[j]; k < jc[j + 1]; ++k)
      visit({ir[k], j, pr != nullptr ? pr[k] : static_cast<long double>(truth[k]), pi ? pi[k] : 0});
}

std::vector<SparseEntry> sparse_entries(const mxArray* a) {
  std::vector<SparseEntry> entries;
  for_each_sparse_entry(a, [&entries](const SparseEntry& e) { entries.push_back(e); });
  return entries;
}

Value sparse_of(const Value& a) {
  const mxArray* p = a.get();
  if (mxIsSparse(p)) return a;
  check_sparse_class(p, "sparse");
  const std::size_t m = mxGetM(p), n = mxGetN(p);
  std::vector<SparseEntry> entries;
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = 0; i < m; ++i) {
      const long double re = real_at(p, i + j * m), im = imag_at(p, i + j * m);
      if (re != 0 || im != 0 || is_nan_value(re)) entries.push_back({i, j, re, im});
    }
  return sparse_from_entries(mxGetClassID(p), mxIsComplex(p), m, n, entries);
}

Value full_of(const Value& a) {
  const mxArray* p = a.get();
  if (!mxIsSparse(p)) return a;
  const std::size_t dims[2] = {mxGetM(p), mxGetN(p)};
  ArrayPtr out = make_array(mxGetClassID(p), dims, mxIsComplex(p));
  for (const SparseEntry& e : sparse_entries(p)) set_element(out.get(), e.row + e.column * dims[0], e.re, e.im);
  return share(std::move(out));
}

Value sparse_from_triplets(const mxArray* i, const mxArray* j, const mxArray* v, std::size_t m, std::size_t n) {
  check_sparse_class(v, "sparse");
  const std::vector<std::size_t> rows = indices_of(i, "row");
  const std::vector<std::size_t> columns = indices_of(j, "column");
  const std::size_t count = std::max({rows.size(), columns.size(), mxGetNumberOfElements(v)});
  auto fits = [count](std::size_t k) { return k == count || k == 1; };
  if (!fits(rows.size()) || !fits(columns.size()) || !fits(mxGetNumberOfElements(v)))
    throw RunError("The row indices, column indices and values must have one length (or be scalars).");
  std::vector<SparseEntry> entries;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t r = rows[rows.size() == 1 ? 0 : k], c = columns[columns.size() == 1 ? 0 : k];
    if (r >= m || c >= n)
      throw RunError("Index (" + std::to_string(r + 1) + "," + std::to_string(c + 1) + ") is beyond the " +
                     std::to_string(m) + "x" + std::to_string(n) + " shape.");
    const std::size_t at = mxGetNumberOfElements(v) == 1 ? 0 : k;
    entries.push_back({r, c, real_at(v, at), imag_at(v, at)});
  }
  std::stable_sort(entries.begin(), entries.end(), before);
  std::vector<SparseEntry> summed;
  const bool logical = mxIsLogical(v);
  for (const SparseEntry& e : entries) {
    if (!summed.empty() && summed.back().row == e.row && summed.back().column == e.column) {
      summed.back().re = logical ? (summed.back().re != 0 || e.re != 0) : summed.back().re + e.re;
      summed.back().im += e.im;
    } else {
      summed.push_back(e);
    }
  }
  std::erase_if(summed, [](const SparseEntry& e) { return e.re == 0 && e.im == 0; });
  return sparse_from_entries(mxGetClassID(v), mxIsComplex(v), m, n, summed);
}

Value sparse_transpose(const Value& a, bool conjugate) {
  std::vector<SparseEntry> entries = sparse_entries(a.get());
  for (SparseEntry& e : entries) {
    std::swap(e.row, e.column);
    if (conjugate) e.im = -e.im;
  }
  std::stable_sort(entries.begin(), entries.end(), before);
  return sparse_from_entries(mxGetClassID(a.get()), mxIsComplex(a.get()), mxGetN(a.get()), mxGetM(a.get()), entries);
}

void sparse_display(std::string_view name, const mxArray* a, const DisplayFormat& format, DisplayOutput& out) {
  out << std::string(name) + " =\n";
  const auto place = [](const SparseEntry& e) {
    return "(" + std::to_string(e.row + 1) + "," + std::to_string(e.column + 1) + ")";
  };
  std::size_t width = 0;
  for_each_sparse_entry(a, [&](const SparseEntry& e) { width = std::max(width, place(e).size()); });
  if (width == 0) {
    out << "   All zero sparse: " + shape_text(a) + "\n";
    return;
  }
  // Each value as disp shows it alone, after its place.
  for_each_sparse_entry(a, [&](const SparseEntry& e) {
    const Value value = mxIsLogical(a) ? logical_scalar(e.re != 0)
                                       : double_scalar(static_cast<double>(e.re), static_cast<double>(e.im));
    std::string text = disp_text(value.get(), format);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const std::string where = place(e);
    out << "   " + where + std::string(width - where.size() + 4, ' ') + text + "\n";
  });
}

}  // namespace mexhost::lang
