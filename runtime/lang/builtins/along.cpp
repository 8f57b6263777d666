/*
 * Splits an array's shape into inner, length and outer, so that callers can walk it line by line
 * along one dimension, and gives the shape a reduction leaves. Two helpers read the optional
 * dimension argument and refuse values that are not numbers.
 */
#include "along.h"

#include <algorithm>
#include <string>

#include "builtins.h"
#include "errors.h"

namespace mexhost::lang {

Along along(const mxArray* x, std::optional<std::size_t> dim, bool empty_gives_one) {
  Dims dims = dims_of(x);
  Along a;
  if (dim) {
    a.k = *dim;
  } else if (empty_gives_one && dims.size() == 2 && dims[0] == 0 && dims[1] == 0) {
    dims = {0, 1};
  } else {
    while (a.k < dims.size() && dims[a.k] == 1) ++a.k;
    if (a.k == dims.size()) a.k = 0;
  }
  dims.resize(std::max(dims.size(), a.k + 1), 1);
  // A 2-by-3-by-4 array along k = 1 has inner 2, length 3 and outer 4; the result is 2-by-1-by-4.
  for (std::size_t j = 0; j < a.k; ++j) a.inner *= dims[j];
  a.length = dims[a.k];
  for (std::size_t j = a.k + 1; j < dims.size(); ++j) a.outer *= dims[j];
  a.dims = dims;
  a.dims[a.k] = 1;
  while (a.dims.size() > 2 && a.dims.back() == 1) a.dims.pop_back();
  return a;
}

std::optional<std::size_t> dim_of(std::span<const Value> args, std::size_t at) {
  if (args.size() <= at) return std::nullopt;
  return dimension_argument(args[at]);
}

void check_numbers(const mxArray* x, const char* name) {
  if (!is_numeric_like(mxGetClassID(x)))
    throw RunError(std::string(name) + " takes numbers; this is a " + class_name_of(x) + " value.");
}

}  // namespace mexhost::lang
