// Reading parts of arrays: x(i), x(i,j,...) and c{i}.
#pragma once

#include <vector>

#include "value.h"

namespace mexhost::lang {

// One subscript: every position (":"), or the given positions.
struct Subscript {
  bool all = false;
  Value positions;  // numeric (whole numbers from 1) or logical
};

// x(subscripts...): a new array of x's class.
Value index(const Value& x, const std::vector<Subscript>& subscripts);

// c{subscripts...}: the one element they select; an empty cell gives [].
Value cell_element(const Value& c, const std::vector<Subscript>& subscripts);

// What "end" stands for in subscript k of count.
std::size_t end_position(const mxArray* x, std::size_t k, std::size_t count);

}  // namespace mexhost::lang
