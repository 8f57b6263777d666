// Reading parts of arrays: x(i), x(i,j,...) and c{i}; what subscripts select.
#pragma once

#include <string>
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

// The extent subscript k of count sees in an array of these dimensions:
// dimensions past the last subscript fold into it.
std::size_t subscript_extent(const Dims& dims, std::size_t k, std::size_t count);

// Zero-based positions of subscript k of count, checked to be whole numbers
// from 1 (or a mask) and, unless may_grow, within limit.
std::vector<std::size_t> subscript_positions(const Subscript& s, std::size_t limit, std::size_t k, std::size_t count,
                                             bool may_grow);

// A number as an index message shows it: whole numbers in full, "Inf", "1e+20".
std::string number_words(long double v);

// c{subscripts...} as a list: every element they select, in order.
std::vector<Value> cell_elements(const Value& c, const std::vector<Subscript>& subscripts);

// What "end" stands for in subscript k of count.
std::size_t end_position(const mxArray* x, std::size_t k, std::size_t count);

}  // namespace mexhost::lang
