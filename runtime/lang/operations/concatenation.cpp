#include "concatenation.h"

#include <algorithm>

#include "errors.h"
#include "sparse_values.h"

namespace mexhost::lang {

namespace {

std::size_t dim_at(const Dims& d, std::size_t k) { return k < d.size() ? d[k] : 1; }

bool is_empty_matrix(const mxArray* a) {
  return mxGetNumberOfDimensions_730(a) == 2 && mxGetM(a) == 0 && mxGetN(a) == 0;
}

// Structs join when they have the same fields, in any order: the first's order is kept.
void check_same_fields(const std::vector<Value>& kept) {
  const mxArray* first = kept[0].get();
  const int count = mxGetNumberOfFields(first);
  for (const Value& p : kept) {
    bool same = mxGetNumberOfFields(p.get()) == count;
    for (int f = 0; same && f < count; ++f) same = mxGetFieldNumber(p.get(), mxGetFieldNameByNumber(first, f)) >= 0;
    if (!same) throw RunError("Structs can be joined only when they have the same fields.");
  }
}

// Joins the parts along dimension k (0: stacked, 1: side by side).
Value join(const std::vector<Value>& parts, std::size_t k, mxClassID class_id) {
  bool complex = false;
  std::vector<Value> kept;
  for (const Value& p : parts) {
    complex = complex || mxIsComplex(p.get());
    if (!is_empty_matrix(p.get())) kept.push_back(converted(p, class_id));
  }
  if (kept.empty()) {
    const std::size_t none[2] = {0, 0};
    return share(class_id == mxSTRUCT_CLASS ? make_like(parts[0].get(), none, false)
                                            : make_array(class_id, none, complex));
  }
  if (class_id == mxSTRUCT_CLASS) check_same_fields(kept);
  Dims dims = dims_of(kept[0].get());
  std::size_t rank = dims.size();
  for (const Value& p : kept) rank = std::max(rank, mxGetNumberOfDimensions_730(p.get()));
  rank = std::max(rank, k + 1);
  dims.resize(rank, 1);
  std::size_t joined = 0;
  for (const Value& p : kept) {
    Dims d = dims_of(p.get());
    for (std::size_t j = 0; j < rank; ++j)
      if (j != k && dim_at(d, j) != dims[j])
        throw RunError(k == 1   ? "Arrays joined side by side must have the same number of rows."
                       : k == 0 ? "Arrays stacked on each other must have the same number of columns."
                                : "Arrays joined along dimension " + std::to_string(k + 1) +
                                      " must have the same size in every other dimension.");
    joined += dim_at(d, k);
  }
  dims[k] = joined;

  ArrayPtr out = make_like(kept[0].get(), dims, complex);
  std::size_t inner = 1;  // elements before dimension k
  for (std::size_t j = 0; j < k; ++j) inner *= dims[j];
  std::size_t outer = 1;  // repetitions after it
  for (std::size_t j = k + 1; j < rank; ++j) outer *= dims[j];
  std::size_t to = 0;
  for (std::size_t o = 0; o < outer; ++o) {
    for (const Value& p : kept) {
      std::size_t block = inner * dim_at(dims_of(p.get()), k);
      for (std::size_t i = 0; i < block; ++i) copy_element(p.get(), o * block + i, out.get(), to++);
    }
  }
  return share(std::move(out));
}

}  // namespace

mxClassID combined_class(const std::vector<Value>& parts) {
  bool any_cell = false, all_cell = true, any_struct = false, all_struct = true, any_char = false, any_single = false,
       all_logical = true;
  mxClassID integer = mxUNKNOWN_CLASS;
  for (const Value& p : parts) {
    mxClassID c = mxGetClassID(p.get());
    if (c == mxCELL_CLASS) {
      any_cell = true;
      all_struct = false;
      continue;
    }
    if (c == mxSTRUCT_CLASS) {
      any_struct = true;
      all_cell = false;
      continue;
    }
    if (!is_empty_matrix(p.get()) || c != mxDOUBLE_CLASS) all_cell = all_struct = false;
    if (!is_numeric_like(c)) throw RunError("A " + std::string(class_name_of(p.get())) + " value cannot be joined.");
    any_char = any_char || c == mxCHAR_CLASS;
    any_single = any_single || c == mxSINGLE_CLASS;
    all_logical = all_logical && c == mxLOGICAL_CLASS;
    if (is_integer_class(c) && integer == mxUNKNOWN_CLASS) integer = c;
  }
  if (any_cell) {
    if (!all_cell) throw RunError("A cell can be joined only with cells.");
    return mxCELL_CLASS;
  }
  if (any_struct) {
    if (!all_struct) throw RunError("A struct can be joined only with structs.");
    return mxSTRUCT_CLASS;
  }
  if (any_char) return mxCHAR_CLASS;
  if (integer != mxUNKNOWN_CLASS) return integer;
  if (any_single) return mxSINGLE_CLASS;
  if (all_logical && !parts.empty()) return mxLOGICAL_CLASS;
  return mxDOUBLE_CLASS;
}

namespace {

Value joined_rows(const std::vector<std::vector<Value>>& rows, const std::vector<Value>& all) {
  mxClassID class_id = combined_class(all);
  // A row that is [] alone stays as it is: the stacking leaves it out, as
  // joining leaves out [] beside other values (no [] becomes a struct). A
  // row of no values at all (s.f of an empty struct array) adds nothing.
  std::vector<Value> stacked;
  for (const auto& row : rows) {
    if (row.empty()) continue;
    if (row.size() == 1 && is_empty_matrix(row[0].get()) && mxGetClassID(row[0].get()) == mxDOUBLE_CLASS)
      stacked.push_back(row[0]);
    else
      stacked.push_back(row.size() == 1 ? converted(row[0], class_id) : join(row, 1, class_id));
  }
  return stacked.size() == 1 ? stacked[0] : join(stacked, 0, class_id);
}

// The join of parts with a sparse matrix among them is sparse, when it is
// double or logical and of two dimensions; joined is the full join.
Value sparse_if_joined_with_sparse(const std::vector<Value>& parts, const Value& joined) {
  const bool any_sparse = std::any_of(parts.begin(), parts.end(), [](const Value& p) { return mxIsSparse(p.get()); });
  const mxClassID c = mxGetClassID(joined.get());
  if (!any_sparse || mxIsSparse(joined.get()) || mxGetNumberOfDimensions_730(joined.get()) > 2 ||
      (c != mxDOUBLE_CLASS && c != mxLOGICAL_CLASS))
    return joined;
  return sparse_of(joined);
}

}  // namespace

Value concatenate(const std::vector<std::vector<Value>>& rows) {
  std::vector<Value> all;
  for (const auto& row : rows) all.insert(all.end(), row.begin(), row.end());
  if (all.empty()) return empty_double();
  return sparse_if_joined_with_sparse(all, joined_rows(rows, all));
}

Value concatenate_along(const std::vector<Value>& parts, std::size_t k) {
  return sparse_if_joined_with_sparse(parts, join(parts, k, combined_class(parts)));
}

Value make_cell(const std::vector<std::vector<Value>>& rows) {
  const std::size_t m = rows.size();
  const std::size_t n = m == 0 ? 0 : rows[0].size();
  for (const auto& row : rows)
    if (row.size() != n) throw RunError("Every row of a cell must hold the same number of elements.");
  ArrayPtr out(mxCreateCellMatrix_730(m, n));
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = 0; j < n; ++j) mxSetCell_730(out.get(), i + j * m, mxDuplicateArray(rows[i][j].get()));
  return share(std::move(out));
}

}  // namespace mexhost::lang
