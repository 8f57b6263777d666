// Sparse matrices inside libmx: double or logical, two dimensions, stored by
// compressed columns. The data blocks hold nzmax values; ir holds their row
// indices from 0 (nzmax of them) and jc each column's first value (n + 1,
// the last one the count of values).
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "mx.h"

namespace mexhost {

// A new m-by-n sparse array of the class with room for nzmax values (at
// least one), all zero; raises when too large.
mxArray* new_sparse(mxClassID class_id, bool complex, std::size_t m, std::size_t n, std::size_t nzmax);
// The sparse array a, which the open call may change; raises, naming function, for any other.
mxArray* changeable_sparse(mxArray* a, const char* function);
// Gives the sparse array x the shape (two dimensions); raises, naming
// function, for more, or for more columns than its column starts have room for.
void set_sparse_shape(mxArray* x, std::span<const std::size_t> dims, const char* function);
// a, checked, for a function that tells the plug-in whether it is sparse
// (noted for strict mode's watch of the arguments).
const mxArray* sparse_asked(const mxArray* a, const char* function);
// Takes block, offered for an array's column starts (starts) or row indices,
// out of the open call's scratch; gives its size. Raises, naming function, for
// a null block, memory the scratch functions did not hand out, or fewer than
// needed bytes.
std::size_t take_index_block(void* block, std::size_t needed, bool starts, const char* function);
// A copy of the sparse array a.
mxArray* duplicate_sparse(const mxArray* a);
// Frees a's index blocks.
void free_sparse_indices(mxArray* a);
// For mxRealloc: a scratch block of n bytes holding the start of the sparse
// index block at block, which stays the array's until a setter replaces it;
// null when block is no array's index block.
void* reallocate_sparse_index(void* block, std::size_t n);

}  // namespace mexhost
