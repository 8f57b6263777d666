// Sparse matrices in the language: made from full arrays or (i, j, v)
// triplets, made full again, transposed, and shown as "(i,j)  value" lines.
// Every other operation reads a sparse array's elements through its indices
// (real_at) and gives a full result.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "display.h"
#include "value.h"

namespace mexhost::lang {

// One stored value of a sparse array: its place and value.
struct SparseEntry {
  std::size_t row, column;
  long double re, im;
};
// The stored values of sparse a, in column-major order.
std::vector<SparseEntry> sparse_entries(const mxArray* a);
void for_each_sparse_entry(const mxArray* a, const std::function<void(const SparseEntry&)>& visit);
// A sparse m-by-n array of the class (double or logical) holding the
// entries, which are in column-major order, each place once.
Value sparse_from_entries(mxClassID class_id, bool complex, std::size_t m, std::size_t n,
                          const std::vector<SparseEntry>& entries);

Value sparse_of(const Value& a);  // a double or logical matrix as sparse; a sparse one itself
Value full_of(const Value& a);    // a sparse array as full; any other value itself
// sparse(i, j, v, m, n): values at rows i and columns j (from 1); those at one place are added, zeros left out.
Value sparse_from_triplets(const mxArray* i, const mxArray* j, const mxArray* v, std::size_t m, std::size_t n);
Value sparse_transpose(const Value& a, bool conjugate);
void sparse_display(std::string_view name, const mxArray* a, const DisplayFormat& format, DisplayOutput& out);

}  // namespace mexhost::lang
