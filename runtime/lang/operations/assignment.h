// Writing parts of arrays: x(i) = v, x(i, j) = v, x(:, j) = [], c{i} = v.
// Each checks everything before it writes. Given the only reference to the
// array, a write inside its bounds changes it in place and moves the
// reference into the result; otherwise the result is a new array. When one
// throws, the array is as it was and the caller keeps its reference.
#pragma once

#include <vector>

#include "indexing.h"
#include "value.h"

namespace mexhost::lang {

// x(subscripts) = v, x null when the variable does not exist yet. Positions
// past the end grow x, filling with zeros (empty cells for a cell); v is a
// scalar or has one element for each position. The class follows the usual
// rules: an integer class wins, then single, then double; a cell takes cells.
Value assign_part(Value&& x, const std::vector<Subscript>& subscripts, const Value& v);

// x(subscripts) = []: removes the positions; all subscripts but one must
// cover their whole dimension.
Value delete_part(const Value& x, const std::vector<Subscript>& subscripts);

// c{subscripts} = v: the one element the subscripts select becomes v.
Value assign_cell_element(Value&& c, const std::vector<Subscript>& subscripts, const Value& v);

}  // namespace mexhost::lang
