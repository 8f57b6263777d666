// Writing parts of arrays: x(i) = v, x(i, j) = v, x(:, j) = [], c{i} = v.
// Each takes the array by value: when the caller held the only reference,
// a write inside the array's bounds changes it in place; otherwise the
// result is a new array and the old value is left as it was.
#pragma once

#include <vector>

#include "indexing.h"
#include "value.h"

namespace mexhost::lang {

// x(subscripts) = v, x null when the variable does not exist yet. Positions
// past the end grow x, filling with zeros (empty cells for a cell); v is a
// scalar or has one element for each position. The class follows the usual
// rules: an integer class wins, then single, then double; a cell takes cells.
Value assign_part(Value x, const std::vector<Subscript>& subscripts, const Value& v);

// x(subscripts) = []: removes the positions; all subscripts but one must
// cover their whole dimension.
Value delete_part(Value x, const std::vector<Subscript>& subscripts);

// c{subscripts} = v: the one element the subscripts select becomes v.
Value assign_cell_element(Value c, const std::vector<Subscript>& subscripts, const Value& v);

}  // namespace mexhost::lang
