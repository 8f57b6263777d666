// Walking an array along one dimension, as the reductions and the functions
// of ordered data (sort, diff, mean, ...) do.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "value.h"

namespace mexhost::lang {

// The elements i + l*inner + o*inner*length for l in [0, length) are one
// line along dimension k; its result goes to element i + o*inner.
struct Along {
  std::size_t inner = 1, length = 1, outer = 1;
  Dims dims;  // of the result of a reduction: dimension k made 1
  std::size_t k = 0;
  std::size_t at(std::size_t i, std::size_t l, std::size_t o) const { return i + l * inner + o * inner * length; }
  std::size_t lines() const { return inner * outer; }
  // The first element of line r (r below lines()), and the distance between its elements.
  std::size_t start(std::size_t r) const { return r % inner + (r / inner) * inner * length; }
};

// Along the dimension given, or the first that is not 1. With
// empty_gives_one, an empty 0-by-0 array reduces as a column of nothing
// does, to one element.
Along along(const mxArray* x, std::optional<std::size_t> dim, bool empty_gives_one);

// The dimension argument at args[at], when there is one.
std::optional<std::size_t> dim_of(std::span<const Value> args, std::size_t at);

// Throws unless x holds numbers (numeric, logical or char); name is the function's.
void check_numbers(const mxArray* x, const char* name);

}  // namespace mexhost::lang
