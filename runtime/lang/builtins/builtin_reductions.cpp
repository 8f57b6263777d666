// Functions along a dimension: sum, prod, cumsum, max, min, any, all; and find.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "along.h"
#include "arithmetic.h"
#include "builtins.h"
#include "errors.h"
#include "sparse_arithmetic.h"
#include "sparse_values.h"

namespace mexhost::lang {

namespace {

// sum, prod: double for double, char and logical; single and the integer
// classes keep their class (integers saturate at the end).
template <bool product>
std::vector<Value> accumulate(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const mxArray* x = args[0].get();
  check_numbers(x, product ? "prod" : "sum");
  const Along a = along(x, dim_of(args, 1), true);
  // A sparse sum along rows or columns goes to sparse_reduce, without visiting every element of
  // the full shape. Products, empty arrays and dimensions past the second take the general loops
  // below.
  if (!product && mxIsSparse(x) && a.k < 2 && mxGetNumberOfElements(x) != 0)
    return {sparse_reduce(args[0], a.k, false)};
  const mxClassID c = mxGetClassID(x);
  const mxClassID result = c == mxSINGLE_CLASS || is_integer_class(c) ? c : mxDOUBLE_CLASS;
  const bool complex = mxIsComplex(x);
  ArrayPtr out = make_array(result, a.dims, complex);
  InterruptPoll poll;
  if (!product && c == mxDOUBLE_CLASS && !complex && !mxIsSparse(x)) {
    // Real doubles read straight from their data, checked once: the same sum, in order.
    const double* data = mxGetPr(x);
    double* sums = mxGetPr(out.get());
    for (std::size_t o = 0; o < a.outer; ++o)
      for (std::size_t i = 0; i < a.inner; ++i) {
        // Elements along the dimension are a.inner apart, and each outer block covers inner *
        // length of them. With inner 2, length 3 and outer 4, the line i = 1, o = 3 starts at 1 +
        // 3 * 6 = 19 and goes on to 21 and 23.
        const std::size_t first = i + o * a.inner * a.length;
        double re = 0;
        for (std::size_t l = 0; l < a.length; ++l) {
          re += data[first + l * a.inner];
          poll.tick();
        }
        sums[i + o * a.inner] = re;
      }
    return {share(std::move(out))};
  }
  for (std::size_t o = 0; o < a.outer; ++o)
    for (std::size_t i = 0; i < a.inner; ++i) {
      // Doubles add in double, in order, as a loop over them does; integers exactly.
      double re = product ? 1 : 0, im = 0;
      // Two totals run side by side: re and im in double for the floating results, wide in long
      // double for the integer classes. A line of length 0 leaves the starting value, so an empty
      // sum is 0 and an empty product 1.
      long double wide = product ? 1 : 0;
      for (std::size_t l = 0; l < a.length; ++l) {
        const std::size_t at = i + l * a.inner + o * a.inner * a.length;
        const double xr = static_cast<double>(real_at(x, at)), xi = static_cast<double>(imag_at(x, at));
        if (product) {
          // The new real part waits in r because the imaginary part still needs the old re.
          // (1+2i)(3+4i) gives r = 3 - 8 = -5 and im = 4 + 6 = 10.
          const double r = re * xr - im * xi;
          // For real input im is held at 0 rather than computed, since re * xi would be Inf * 0 =
          // NaN once re overflows, and that NaN would reach the real part in the next round.
          im = complex ? re * xi + im * xr : 0;
          re = r;
          wide *= real_at(x, at);
        } else {
          re += xr;
          im += xi;
          wide += real_at(x, at);
        }
        poll.tick();
      }
      // Integer results are stored once, from the unsaturated total. For int8 values 100, 100,
      // -100 the sum is 100, where saturating at each step would give 127 - 100 = 27.
      set_element(out.get(), i + o * a.inner, is_integer_class(result) ? wide : re, im);
    }
  // Imaginary parts can cancel, as in (1+2i) + (1-2i) = 2, so a complex result is checked once it
  // is finished.
  return {without_zero_imaginary(share(std::move(out)))};
}

std::vector<Value> cumsum(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const mxArray* x = args[0].get();
  check_numbers(x, "cumsum");
  const Along a = along(x, dim_of(args, 1), false);
  const mxClassID c = mxGetClassID(x);
  const mxClassID result = c == mxSINGLE_CLASS || is_integer_class(c) ? c : mxDOUBLE_CLASS;
  // The result has x's own dimensions, not the reduced ones, so the position at serves for both
  // reading and writing.
  Dims dims = dims_of(x);
  ArrayPtr out = make_array(result, dims, mxIsComplex(x));
  for (std::size_t o = 0; o < a.outer; ++o)
    for (std::size_t i = 0; i < a.inner; ++i) {
      double re = 0, im = 0;
      long double wide = 0;
      for (std::size_t l = 0; l < a.length; ++l) {
        const std::size_t at = i + l * a.inner + o * a.inner * a.length;
        re += static_cast<double>(real_at(x, at));
        im += static_cast<double>(imag_at(x, at));
        wide += real_at(x, at);
        // Each running sum is saturated only as it is stored, while wide carries on unsaturated.
        // The int8 values 100, 100, -100 give 100, 127, 100.
        set_element(out.get(), at, is_integer_class(result) ? wide : re, im);
      }
    }
  return {share(std::move(out))};
}

// A NaN gives way to the other operand, so the result is NaN only when both are. The tests come
// first because std::max compares with <, which is false for NaN and would make the result depend
// on the order of the operands.
long double larger(long double x, long double y) {
  if (std::isnan(x)) return y;
  if (std::isnan(y)) return x;
  return std::max(x, y);
}
long double smaller(long double x, long double y) {
  if (std::isnan(x)) return y;
  if (std::isnan(y)) return x;
  return std::min(x, y);
}

// max(x), max(x, [], dim), [m, k] = max(x): the largest along a dimension,
// NaN left out unless all are; max(a, b): the larger of each pair.
template <bool largest>
std::vector<Value> extreme(Workspace&, std::span<const Value> args, int nlhs) {
  const char* name = largest ? "max" : "min";
  check_arg_count(args, 1, 3);
  // Two arguments always mean the pairwise form, so max(x, 2) compares each element with 2. A
  // dimension has to come third, after an empty placeholder.
  if (args.size() == 2) {
    if (nlhs > 1) throw RunError(std::string(name) + "(a, b) gives one result.");
    return {map_pairs(args[0], args[1], name, largest ? larger : smaller)};
  }
  if (args.size() == 3 && mxGetNumberOfElements(args[1].get()) != 0)
    throw RunError(std::string("Write ") + name + "(x, [], dim) to work along a dimension.");
  const mxArray* x = args[0].get();
  check_numbers(x, name);
  if (mxIsComplex(x)) throw RunError(std::string(name) + " of complex values is not supported.");
  const Along a = along(x, dim_of(args, 2), false);
  const mxClassID c = mxGetClassID(x);
  // Char and logical input gives double, as in sum; every other class is kept.
  const mxClassID result = c == mxCHAR_CLASS || c == mxLOGICAL_CLASS ? mxDOUBLE_CLASS : c;
  Dims dims = a.dims;
  if (a.length == 0) {  // nothing to choose from; k may be past the dimensions a.dims keeps
    // Dimensions added by resize are 1, and the one worked along becomes 0. For a 2-by-3-by-0
    // array along its third dimension, kept dimensions of 2-by-3 become 2-by-3-by-0 again, an
    // empty result.
    dims.resize(std::max(dims.size(), a.k + 1), 1);
    dims[a.k] = 0;
  }
  ArrayPtr out = make_array(result, dims);
  ArrayPtr where = make_array(mxDOUBLE_CLASS, dims);
  // Also guards the division below: when a.inner is 0 the count is 0 and the loop never runs.
  const std::size_t count = a.length == 0 ? 0 : a.outer * a.inner;
  for (std::size_t r = 0; r < count; ++r) {
    // Splits the result position back into its block and its offset: with inner 2, r = 5 is o = 2,
    // i = 1.
    const std::size_t o = r / a.inner, i = r % a.inner;
    std::size_t best = 0;
    // NaN here means that nothing has been chosen yet, so the first real number is taken whatever
    // its size. A line of NaNs only keeps this value and reports position 1.
    long double value = std::numeric_limits<long double>::quiet_NaN();
    for (std::size_t l = 0; l < a.length; ++l) {
      const long double v = real_at(x, i + l * a.inner + o * a.inner * a.length);
      if (std::isnan(v)) continue;
      // The comparison is strict, so the first of equal values wins: [3 5 5] gives 5 at position
      // 2.
      if (std::isnan(value) || (largest ? v > value : v < value)) {
        value = v;
        best = l;
      }
    }
    set_element(out.get(), r, value);
    mxGetPr(where.get())[r] = static_cast<double>(best + 1);
  }
  if (nlhs > 1) return {share(std::move(out)), share(std::move(where))};
  return {share(std::move(out))};
}

// any: a non-zero element that is not NaN; all: no element zero.
template <bool every>
std::vector<Value> truth(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const mxArray* x = args[0].get();
  check_numbers(x, every ? "all" : "any");
  const Along a = along(x, dim_of(args, 1), true);
  // Only any has the sparse shortcut; all goes through the elements one by one.
  if (!every && mxIsSparse(x) && a.k < 2 && mxGetNumberOfElements(x) != 0) return {sparse_reduce(args[0], a.k, true)};
  ArrayPtr out = make_array(mxLOGICAL_CLASS, a.dims);
  mxLogical* data = logical_data(out.get());
  for (std::size_t o = 0; o < a.outer; ++o)
    for (std::size_t i = 0; i < a.inner; ++i) {
      // Starts from the answer for a line with no elements: true for all, false for any.
      bool result = every;
      // Stops as soon as the result leaves its starting value, since one zero settles all and one
      // match settles any.
      for (std::size_t l = 0; l < a.length && result == every; ++l) {
        const std::size_t at = i + l * a.inner + o * a.inner * a.length;
        const long double re = real_at(x, at), im = imag_at(x, at);
        const bool nonzero = re != 0 || im != 0;
        // NaN differs from 0, so it passes all, but any does not count it: for [NaN 0] both are
        // false, and for [NaN NaN] all is true and any false.
        result = every ? nonzero : nonzero && !std::isnan(re);
      }
      data[i + o * a.inner] = result;
    }
  return {share(std::move(out))};
}

// find(x), find(x, n), [r, c] = find(x), [r, c, v] = find(x): the non-zero
// elements, by linear position or by row and column.
std::vector<Value> find(Workspace&, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 1, 2);
  const mxArray* x = args[0].get();
  check_numbers(x, "find");
  // The largest size_t stands for no limit.
  std::size_t limit = static_cast<std::size_t>(-1);
  if (args.size() == 2) {
    const double n = real_scalar_of(args[1].get(), "The number to find");
    if (!(n >= 1) || n != std::floor(n)) throw RunError("The number to find must be a whole number from 1.");
    // Keeps the cast within range. A larger number, Inf included, leaves the search unlimited,
    // which comes to the same thing as no array holds that many elements.
    if (n < 1e18) limit = static_cast<std::size_t>(n);
  }
  std::vector<std::size_t> found;
  if (mxIsSparse(x)) {  // its stored values only: its full form may not fit in memory
    // An entry that is stored but zero is skipped. Row and column are joined into the column-major
    // position that the full branch gives, so what follows need not know which branch ran.
    for (const SparseEntry& e : sparse_entries(x))
      if (found.size() < limit && (e.re != 0 || e.im != 0)) found.push_back(e.row + e.column * mxGetM(x));
  } else {
    const std::size_t n = mxGetNumberOfElements(x);
    for (std::size_t i = 0; i < n && found.size() < limit; ++i)
      if (real_at(x, i) != 0 || imag_at(x, i) != 0) found.push_back(i);
  }
  const bool row = mxGetNumberOfDimensions_730(x) == 2 && mxGetM(x) == 1;
  const bool none_of_nothing = mxGetNumberOfDimensions_730(x) == 2 && mxGetM(x) == 0 && mxGetN(x) == 0;
  // A row gives positions as a row, a 0-by-0 array gives 0-by-0, and everything else gives a
  // column, even when nothing is found.
  const Dims dims = row ? Dims{1, found.size()} : none_of_nothing ? Dims{0, 0} : Dims{found.size(), 1};
  const std::size_t m = mxGetM(x);
  // Builds one output from the zero-based positions in found; the function passed in turns each
  // into the number to show, adding the 1 that makes it one-based.
  auto column_of = [&](auto value) {
    ArrayPtr out = make_array(mxDOUBLE_CLASS, dims);
    for (std::size_t k = 0; k < found.size(); ++k) mxGetPr(out.get())[k] = value(found[k]);
    return share(std::move(out));
  };
  if (nlhs <= 1) return {column_of([](std::size_t i) { return static_cast<double>(i + 1); })};
  // With m = 3, position 7 is row 7 % 3 + 1 = 2 and column 7 / 3 + 1 = 3. Past two dimensions the
  // column counts on through the later ones. When m is 0 nothing was found, so neither division is
  // reached.
  std::vector<Value> results = {column_of([&](std::size_t i) { return static_cast<double>(i % m + 1); }),
                                column_of([&](std::size_t i) { return static_cast<double>(i / m + 1); })};
  if (nlhs > 2) {
    // The values come from x itself at the same positions, with room for imaginary parts only when
    // x is complex.
    ArrayPtr values = make_like(x, dims, mxIsComplex(x));
    for (std::size_t k = 0; k < found.size(); ++k) copy_element(x, found[k], values.get(), k);
    results.push_back(share(std::move(values)));
  }
  return results;
}

// The number in each row matches the most results its function returns: two for max and min, three
// for find, one for the others.
constexpr BuiltinEntry kEntries[] = {
    {"sum", accumulate<false>, 1, "sum(x), sum(x, dim): the sum along the first dimension that is not 1, or dim"},
    {"prod", accumulate<true>, 1, "prod(x), prod(x, dim): the product along the first dimension that is not 1, or dim"},
    {"cumsum", cumsum, 1, "cumsum(x), cumsum(x, dim): the running sums along a dimension"},
    {"max", extreme<true>, 2, "max(x), [m, k] = max(x), max(x, [], dim), max(a, b): the largest, NaN left out"},
    {"min", extreme<false>, 2, "min(x), [m, k] = min(x), min(x, [], dim), min(a, b): the smallest, NaN left out"},
    {"any", truth<false>, 1, "any(x), any(x, dim): whether any element along a dimension is non-zero"},
    {"all", truth<true>, 1, "all(x), all(x, dim): whether every element along a dimension is non-zero"},
    {"find", find, 3, "find(x), find(x, n), [r, c, v] = find(x): the positions of the non-zero elements"},
};

}  // namespace

// Hands out a view of the static table, not a copy, so callers have nothing to free.
std::span<const BuiltinEntry> reduction_builtins() { return kEntries; }

}  // namespace mexhost::lang
