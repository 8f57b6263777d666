// The operations that keep sparse matrices sparse: + and - of two of them,
// .* with a sparse factor, the product of two, abs, and sum and any along a
// dimension. Each works on the stored values only. Any other operation with a
// sparse operand reads its elements and gives a full result.
#pragma once

#include <cstddef>
#include <optional>

#include "syntax_tree.h"
#include "value.h"

namespace mexhost::lang {

// a op b when the result stays sparse: + and - of two sparse matrices of one
// size, .* of a sparse one and a sparse one, a full one of its size or a
// scalar (all finite, so that no 0 * Inf makes a value where none is
// stored). Empty otherwise, for the full path.
std::optional<Value> sparse_elementwise(Op op, const Value& a, const Value& b);
// A * B of two sparse double matrices, whose sizes agree.
Value sparse_times_sparse(const Value& a, const Value& b);
Value sparse_abs(const Value& a);
// sum (or any) of a sparse matrix along dimension k (0: down the columns, 1: along the rows).
Value sparse_reduce(const Value& a, std::size_t k, bool any);

}  // namespace mexhost::lang
