// Functions of data along a dimension: mean, median, std, var, diff.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "along.h"
#include "builtins.h"
#include "errors.h"

namespace mexhost::lang {

namespace {

// Reduces or differences an array along one dimension. along splits the array into lines, and
// element l of line r lies at a.start(r) + l * a.inner. mean, median and spread turn each line
// into one element of the result, at index r, while difference writes a line shorter by one, which
// diff feeds back in for higher orders. The class is checked before elements are read, and most
// results are computed in double whatever the input's class.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// double for double, char and logical; single stays single.
mxClassID floating_class(const mxArray* x) {
  // Integer classes give double as well, so the mean of int32 values is a double; median avoids
  // this by testing for integers first.
  return mxGetClassID(x) == mxSINGLE_CLASS ? mxSINGLE_CLASS : mxDOUBLE_CLASS;
}

// mean(x), mean(x, dim): the sum in order, as sum gives it, over the count.
std::vector<Value> mean(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const mxArray* x = args[0].get();
  check_numbers(x, "mean");
  const Along a = along(x, dim_of(args, 1), true);
  ArrayPtr out = make_array(floating_class(x), a.dims, mxIsComplex(x));
  InterruptPoll poll;
  for (std::size_t r = 0; r < a.lines(); ++r) {
    double re = 0, im = 0;
    for (std::size_t l = 0; l < a.length; ++l) {
      const std::size_t at = a.start(r) + l * a.inner;
      // Adding in double means that single input is rounded to single only once, when the mean is
      // stored.
      re += static_cast<double>(real_at(x, at));
      im += static_cast<double>(imag_at(x, at));
      poll.tick();
    }
    // An empty line gives 0 / 0, which is NaN.
    const double n = static_cast<double>(a.length);
    set_element(out.get(), r, re / n, im / n);
  }
  return {without_zero_imaginary(share(std::move(out)))};
}

// median(x), median(x, dim): the middle value in order, or the mean of the
// two middle ones; NaN when a NaN is among them. Integer classes keep their class.
std::vector<Value> median(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const mxArray* x = args[0].get();
  check_numbers(x, "median");
  if (mxIsComplex(x)) throw RunError("median of complex values is not supported.");
  const Along a = along(x, dim_of(args, 1), true);
  const mxClassID c = mxGetClassID(x);
  ArrayPtr out = make_array(is_integer_class(c) ? c : floating_class(x), a.dims);
  // A copy of one line, refilled for every r, because nth_element reorders what it works on and x
  // must stay as it is.
  std::vector<long double> line(a.length);
  for (std::size_t r = 0; r < a.lines(); ++r) {
    bool nan = false;
    for (std::size_t l = 0; l < a.length; ++l) {
      line[l] = real_at(x, a.start(r) + l * a.inner);
      nan = nan || is_nan_value(line[l]);
    }
    // Stays NaN for an empty line or one holding a NaN. The selection below must not see a NaN,
    // which has no place in the ordering it relies on.
    long double m = kNaN;
    if (!nan && a.length != 0) {
      const std::size_t half = a.length / 2;
      // Puts the element of rank half in its sorted position with nothing larger before it,
      // without sorting the whole line.
      std::nth_element(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(half), line.end());
      m = line[half];
      if (a.length % 2 == 0) {
        // The lower middle value is the largest of the first half. For 7 1 5 3, half is 2, m is 5
        // and below is 3, so the median is 4.
        const long double below = *std::max_element(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(half));
        // The two middle values' mean, as doubles; integers exactly, then rounded.
        m = is_integer_class(c)
                ? (below + m) / 2
                : static_cast<double>(below) + (static_cast<double>(m) - static_cast<double>(below)) / 2;
      }
    }
    set_element(out.get(), r, m);
  }
  return {share(std::move(out))};
}

// std and var: var(x), var(x, w), var(x, w, dim), with w 0 (divide by n - 1)
// or 1 (by n); the deviations from the mean squared and summed in order.
template <bool root>
std::vector<Value> spread(Workspace&, std::span<const Value> args, int) {
  const char* name = root ? "std" : "var";
  check_arg_count(args, 1, 3);
  const mxArray* x = args[0].get();
  check_numbers(x, name);
  // Stands when the weight is left out or empty, so std(x, [], 2) can name a dimension without
  // choosing a weight.
  double w = 0;
  if (args.size() >= 2 && mxGetNumberOfElements(args[1].get()) > 1)
    throw RunError(std::string(name) + " takes the weight 0 or 1; weight vectors are not supported.");
  if (args.size() >= 2 && mxGetNumberOfElements(args[1].get()) != 0) {
    w = real_scalar_of(args[1].get(), "The weight");
    if (w != 0 && w != 1)
      throw RunError(std::string(name) + " takes the weight 0 or 1; weight vectors are not supported.");
  }
  const Along a = along(x, dim_of(args, 2), true);
  ArrayPtr out = make_array(floating_class(x), a.dims);
  // Two passes over each line: the mean must be complete before any deviation from it can be
  // taken.
  for (std::size_t r = 0; r < a.lines(); ++r) {
    double re = 0, im = 0;
    for (std::size_t l = 0; l < a.length; ++l) {
      re += static_cast<double>(real_at(x, a.start(r) + l * a.inner));
      im += static_cast<double>(imag_at(x, a.start(r) + l * a.inner));
    }
    const double n = static_cast<double>(a.length);
    const double mean_re = re / n, mean_im = im / n;
    double squares = 0;
    for (std::size_t l = 0; l < a.length; ++l) {
      const double dr = static_cast<double>(real_at(x, a.start(r) + l * a.inner)) - mean_re;
      const double di = static_cast<double>(imag_at(x, a.start(r) + l * a.inner)) - mean_im;
      // The squared magnitude of the deviation, which is real for complex input too; that is why
      // out is made without an imaginary part.
      squares += dr * dr + di * di;
    }
    // For 2 4 6 the squares sum to 8, giving 8 / 2 = 4 with w = 0 and 8 / 3 with w = 1. A single
    // element is divided by 1, so its variance is 0 and not 0 / 0.
    const double divisor = w == 1 || a.length == 1 ? n : n - 1;
    // An empty line needs its own test: with w = 0 the division would be 0 / -1, a zero instead of
    // NaN.
    const double v = a.length == 0 ? kNaN : squares / divisor;
    set_element(out.get(), r, root ? std::sqrt(v) : v);
  }
  return {share(std::move(out))};
}

// One difference along dimension k: y(l) = x(l+1) - x(l).
Value difference(const Value& xv, std::optional<std::size_t> dim) {
  const mxArray* x = xv.get();
  const Along a = along(x, dim, false);
  Dims dims = dims_of(x);
  // A dimension past the last one is padded with ones so that dims[a.k] exists; std::max keeps the
  // list from being shortened.
  dims.resize(std::max(dims.size(), a.k + 1), 1);
  // The lengths are unsigned, so 0 - 1 would wrap to a huge number.
  const std::size_t length = a.length == 0 ? 0 : a.length - 1;
  dims[a.k] = length;
  const mxClassID c = mxGetClassID(x);
  // Differences of characters or logicals can be negative, which neither class can hold.
  const mxClassID result = c == mxCHAR_CLASS || c == mxLOGICAL_CLASS ? mxDOUBLE_CLASS : c;
  const bool complex = mxIsComplex(x);
  ArrayPtr out = make_array(result, dims, complex);
  for (std::size_t r = 0; r < a.lines(); ++r)
    for (std::size_t l = 0; l < length; ++l) {
      const std::size_t from = a.start(r) + l * a.inner;
      // The result needs its own index, as its lines are shorter. r % a.inner is the position
      // within a block, r / a.inner the block, and each block holds a.inner * length elements. For
      // a 3-by-2 x along the first dimension, inner is 1 and length 2, so r = 1, l = 1 lands at 0
      // + 1 + 2 = 3.
      const std::size_t to = r % a.inner + l * a.inner + (r / a.inner) * a.inner * length;
      const std::size_t next = from + a.inner;
      if (is_integer_class(c)) {
        // Subtracted without going through double, which cannot hold every 64-bit integer exactly.
        set_element(out.get(), to, real_at(x, next) - real_at(x, from));
      } else {
        set_element(out.get(), to, static_cast<double>(real_at(x, next)) - static_cast<double>(real_at(x, from)),
                    static_cast<double>(imag_at(x, next)) - static_cast<double>(imag_at(x, from)));
      }
    }
  return without_zero_imaginary(share(std::move(out)));
}

// diff(x), diff(x, n), diff(x, n, dim): the differences of neighbours, n times over.
std::vector<Value> diff(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 3);
  check_numbers(args[0].get(), "diff");
  double times = 1;
  if (args.size() >= 2) {
    times = real_scalar_of(args[1].get(), "The order");
    // Refuses NaN, negative numbers and fractions; the upper limit bounds the number of passes
    // below.
    if (!(times >= 0) || times != std::floor(times) || times > 1e6)
      throw RunError("The order of diff must be a whole number from 0.");
  }
  const std::optional<std::size_t> dim = dim_of(args, 2);
  // Order 0 returns the argument itself, with its class unchanged.
  Value y = args[0];
  // For 1 4 9 16 and order 2, the passes give 3 5 7 and then 2 2. Without a dim, along chooses the
  // dimension anew on every pass, from the shape the last one left.
  for (double t = 0; t < times; ++t) y = difference(y, dim);
  return {y};
}

constexpr BuiltinEntry kEntries[] = {
    {"mean", mean, 1, "mean(x), mean(x, dim): the sum along the first dimension that is not 1 (or dim) over the count"},
    {"median", median, 1, "median(x), median(x, dim): the middle value, or the mean of the middle two"},
    {"std", spread<true>, 1,
     "std(x), std(x, w), std(x, w, dim): the standard deviation, over n - 1 (w = 0) or n (w = 1)"},
    {"var", spread<false>, 1, "var(x), var(x, w), var(x, w, dim): the variance, over n - 1 (w = 0) or n (w = 1)"},
    {"diff", diff, 1, "diff(x), diff(x, n), diff(x, n, dim): the differences of neighbours, n times over"},
};

}  // namespace

// Refers to the static table above, so the caller may keep the span.
std::span<const BuiltinEntry> statistics_builtins() { return kEntries; }

}  // namespace mexhost::lang
