// Summaries of data: cumprod, mode, sortrows, accumarray, isequaln.
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "along.h"
#include "builtins.h"
#include "errors.h"

namespace mexhost::lang {

namespace {

// cumprod(x), cumprod(x, dim): the running products along a dimension, as doubles.
std::vector<Value> cumprod(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const mxArray* x = args[0].get();
  check_numbers(x, "cumprod");
  if (mxIsComplex(x)) throw RunError("cumprod of complex values is not supported.");
  const Along a = along(x, dim_of(args, 1), false);
  Dims dims = dims_of(x);
  // A single input gives a single result and any other class gives double. The running product
  // itself is kept in double, so rounding to single when an element is stored does not feed into
  // the next one.
  ArrayPtr out = make_array(mxGetClassID(x) == mxSINGLE_CLASS ? mxSINGLE_CLASS : mxDOUBLE_CLASS, dims);
  for (std::size_t r = 0; r < a.lines(); ++r) {
    double product = 1;
    for (std::size_t l = 0; l < a.length; ++l) {
      // Neighbours on a line lie a.inner elements apart in storage. The output has the dimensions
      // of x, so one index serves both arrays.
      const std::size_t at = a.start(r) + l * a.inner;
      product *= static_cast<double>(real_at(x, at));
      set_element(out.get(), at, product);
    }
  }
  return {share(std::move(out))};
}

// [m, f] = mode(x), mode(x, dim): the most frequent value along a dimension
// (the smallest of those equally frequent), and how often it occurs; NaN is
// left out.
std::vector<Value> mode(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const mxArray* x = args[0].get();
  check_numbers(x, "mode");
  if (mxIsComplex(x)) throw RunError("mode of complex values is not supported.");
  const Along a = along(x, dim_of(args, 1), true);
  ArrayPtr values = make_array(mxGetClassID(x) == mxSINGLE_CLASS ? mxSINGLE_CLASS : mxDOUBLE_CLASS, a.dims);
  ArrayPtr counts = make_array(mxDOUBLE_CLASS, a.dims);
  for (std::size_t r = 0; r < a.lines(); ++r) {
    std::map<long double, std::size_t> seen;
    // The element count is tested as well as the length, so nothing is read from an empty x even
    // where the reduced shape still has lines to fill.
    for (std::size_t l = 0; l < a.length && mxGetNumberOfElements(x) != 0; ++l) {
      const long double v = real_at(x, a.start(r) + l * a.inner);
      // NaN must stay out of the map for another reason too: it compares false with everything,
      // which breaks the ordering std::map needs of its keys.
      if (!is_nan_value(v)) ++seen[v];
    }
    // These starting values are also the answer for a line that is empty or all NaN: mode NaN,
    // count 0.
    long double best = NAN;
    std::size_t most = 0;
    // For 3 1 3 1 the map holds 1 twice and 3 twice; 1 is taken first, and 3 does not replace it
    // because 2 > 2 is false.
    for (const auto& [v, n] : seen)
      if (n > most) best = v, most = n;  // ascending keys: the first of the most frequent is the smallest
    set_element(values.get(), r, best);
    set_element(counts.get(), r, static_cast<long double>(most));
  }
  return {share(std::move(values)), share(std::move(counts))};
}

// [B, k] = sortrows(A), sortrows(A, columns): the rows of a matrix in order
// of the columns given (a negative column descending), equal rows kept in
// their order; B = A(k, :).
std::vector<Value> sortrows(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const mxArray* x = args[0].get();
  check_numbers(x, "sortrows");
  if (mxGetNumberOfDimensions_730(x) > 2) throw RunError("sortrows takes matrices of two dimensions.");
  if (mxIsComplex(x)) throw RunError("sortrows of complex values is not supported.");
  const std::size_t m = mxGetM(x), n = mxGetN(x);
  // Column numbers counted from 1, most significant first; the sign carries the direction, which
  // is why 0 is refused.
  std::vector<long long> columns;
  if (args.size() == 2) {
    const mxArray* c = args[1].get();
    for (std::size_t i = 0; i < mxGetNumberOfElements(c); ++i) {
      const long double k = real_at(c, i);
      // NaN fails the comparison with its own floor and an infinity exceeds n, so both are refused
      // before the cast to an integer.
      if (k != std::floor(k) || k == 0 || std::fabs(static_cast<double>(k)) > static_cast<double>(n))
        throw RunError("The columns of sortrows must be whole numbers from 1 to " + std::to_string(n) +
                       ", negative for descending.");
      columns.push_back(static_cast<long long>(k));
    }
  } else {
    for (std::size_t j = 1; j <= n; ++j) columns.push_back(static_cast<long long>(j));
  }
  // Row numbers are sorted instead of the rows, so the comparison reads x unchanged and the same
  // list later yields both B and k.
  std::vector<std::size_t> order(m);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t p, std::size_t q) {
    for (long long c : columns) {
      const std::size_t j = static_cast<std::size_t>(std::llabs(c) - 1);
      const long double a = real_at(x, p + j * m), b = real_at(x, q + j * m);
      // A tie, two NaNs included, is left to the next column. Only unequal pairs go further, so
      // negating a_first below still gives a strict order.
      if (a == b || (is_nan_value(a) && is_nan_value(b))) continue;
      const bool a_first = is_nan_value(b) || (!is_nan_value(a) && a < b);  // NaN last, ascending
      // Descending is the exact reverse, so NaN comes first there: 2, NaN, 1 sorts to 1, 2, NaN
      // for column 1 and to NaN, 2, 1 for column -1.
      return c > 0 ? a_first : !a_first;
    }
    return false;
  });
  Dims dims = dims_of(x);
  ArrayPtr out = make_like(x, dims);
  ArrayPtr where = make_array(mxDOUBLE_CLASS, Dims{m, 1});
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < n; ++j) copy_element(x, order[i] + j * m, out.get(), i + j * m);
    mxGetPr(where.get())[i] = static_cast<double>(order[i] + 1);
  }
  return {share(std::move(out)), share(std::move(where))};
}

// accumarray(subs, vals), accumarray(subs, vals, sz): the sum of the values
// at each subscript (a column of indices, or rows of subscripts), zeros
// where none falls; vals may be one value for every subscript.
std::vector<Value> accumarray(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 3);
  const mxArray* subs = args[0].get();
  const mxArray* vals = args[1].get();
  check_numbers(subs, "accumarray");
  check_numbers(vals, "accumarray");
  // Only a matrix with several rows and several columns holds one subscript per row: 5x2 gives
  // count 5 and rank 2. A vector, lying or standing, is a list of single indices.
  const bool rows_of_subscripts = mxGetN(subs) > 1 && mxGetM(subs) > 1;
  const std::size_t count = rows_of_subscripts ? mxGetM(subs) : mxGetNumberOfElements(subs);
  const std::size_t rank = rows_of_subscripts ? mxGetN(subs) : 1;
  if (!is_scalar(vals) && mxGetNumberOfElements(vals) != count)
    throw RunError("accumarray needs one value for each subscript, or one for all.");
  // At least two dimensions, each starting at 1, so plain indices reaching 6 give a 6x1 column.
  Dims dims(std::max<std::size_t>(rank, 2), 1);
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t k = 0; k < rank; ++k) {
      const long double s = real_at(subs, i + k * count);
      // This pass checks every subscript, NaN included, before the summing loop below casts them
      // and subtracts 1 without checks of its own.
      if (s < 1 || s != std::floor(s) || s > 1e12)
        throw RunError("The subscripts of accumarray must be whole numbers from 1.");
      dims[k] = std::max(dims[k], static_cast<std::size_t>(s));
    }
  if (args.size() == 3) {
    const Dims given = size_arguments(args.subspan(2));
    for (std::size_t k = 0; k < std::min(given.size(), dims.size()); ++k) {
      // A given size may enlarge the result but not cut it, since the summing loop relies on each
      // subscript lying within dims.
      if (given[k] < dims[k]) throw RunError("The size of accumarray is smaller than its subscripts reach.");
      dims[k] = given[k];
    }
  }
  ArrayPtr out = make_array(mxDOUBLE_CLASS, dims);
  double* data = mxGetPr(out.get());
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t index = 0, stride = 1;
    for (std::size_t k = 0; k < rank; ++k) {
      // Column-major position: in a 3x4 result, subscripts (2, 3) give (2-1)*1 + (3-1)*3 = 7,
      // counted from 0. The strides need the final dims, so the given size is applied first.
      index += (static_cast<std::size_t>(real_at(subs, i + k * count)) - 1) * stride;
      stride *= dims[k];
    }
    // Repeated subscripts add up: indices 1, 3, 1 with values 10, 20, 30 give 40, 0, 20.
    data[index] += static_cast<double>(real_at(vals, is_scalar(vals) ? 0 : i));
  }
  return {share(std::move(out))};
}

// isequaln(a, b, ...): isequal, with NaN equal to NaN.
bool same_with_nan(const mxArray* a, const mxArray* b) {
  // Equal dimensions mean equal element counts, so the loops below can use one index for both
  // arrays.
  if (dims_of(a) != dims_of(b)) return false;
  const mxClassID ca = mxGetClassID(a), cb = mxGetClassID(b);
  if (ca == mxCELL_CLASS || cb == mxCELL_CLASS) {
    if (ca != cb) return false;
    for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i) {
      const mxArray* x = mxGetCell_730(a, i);
      const mxArray* y = mxGetCell_730(b, i);
      // A cell without an array matches only another such cell; the recursion is reached only with
      // two arrays present.
      if ((x == nullptr) != (y == nullptr) || (x != nullptr && !same_with_nan(x, y))) return false;
    }
    return true;
  }
  if (ca == mxSTRUCT_CLASS || cb == mxSTRUCT_CLASS) {
    if (ca != cb || mxGetNumberOfFields(a) != mxGetNumberOfFields(b)) return false;
    for (int f = 0; f < mxGetNumberOfFields(a); ++f) {
      // Fields are paired by name, so their order does not matter. With equal field counts,
      // finding each name of a in b shows that the two sets are the same.
      const int g = mxGetFieldNumber(b, mxGetFieldNameByNumber(a, f));
      if (g < 0) return false;
      for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i) {
        const mxArray* x = mxGetFieldByNumber_730(a, i, f);
        const mxArray* y = mxGetFieldByNumber_730(b, i, g);
        if ((x == nullptr) != (y == nullptr) || (x != nullptr && !same_with_nan(x, y))) return false;
      }
    }
    return true;
  }
  // Numeric classes need not agree: a single 1 equals a double 1. A class that is_numeric_like
  // refuses makes the result false, even for a value compared with itself.
  if (!is_numeric_like(ca) || !is_numeric_like(cb)) return false;
  for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i) {
    const long double ar = real_at(a, i), br = real_at(b, i), ai = imag_at(a, i), bi = imag_at(b, i);
    // Real and imaginary parts are judged apart, so a NaN in one part must meet a NaN in the same
    // part.
    const bool re = ar == br || (is_nan_value(ar) && is_nan_value(br));
    const bool im = ai == bi || (is_nan_value(ai) && is_nan_value(bi));
    if (!re || !im) return false;
  }
  return true;
}

std::vector<Value> isequaln(Workspace&, std::span<const Value> args, int) {
  // The cast of -1 gives the largest std::size_t, which leaves the number of arguments without an
  // upper limit.
  check_arg_count(args, 2, static_cast<std::size_t>(-1));
  // Each argument is compared with the first only, and the first mismatch ends the search.
  for (std::size_t k = 1; k < args.size(); ++k)
    if (!same_with_nan(args[0].get(), args[k].get())) return {logical_scalar(false)};
  return {logical_scalar(true)};
}

constexpr BuiltinEntry kEntries[] = {
    {"cumprod", cumprod, 1, "cumprod(x), cumprod(x, dim): the running products along a dimension"},
    {"mode", mode, 2, "[m, f] = mode(x), mode(x, dim): the most frequent value (the smallest of a tie) and its count"},
    {"sortrows", sortrows, 2,
     "[B, k] = sortrows(A), sortrows(A, columns): the rows in order; negative columns descend"},
    {"accumarray", accumarray, 1, "accumarray(subs, vals, sz): the sum of the values at each subscript"},
    {"isequaln", isequaln, 1, "isequaln(a, b, ...): isequal, with NaN equal to NaN"},
};

}  // namespace

// The span refers to a constant array that lives as long as the program, so callers may keep it.
std::span<const BuiltinEntry> data_analysis_builtins() { return kEntries; }

}  // namespace mexhost::lang
