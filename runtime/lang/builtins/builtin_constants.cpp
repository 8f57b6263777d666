// Built-ins about the constants: pi, Inf, NaN, i, j, true, false.
#include <algorithm>
#include <limits>

#include "builtins.h"
#include "errors.h"

namespace mexhost::lang {

namespace {

// Supplies the constants as built-in functions. pi and the imaginary unit take no arguments and
// are scalars, while infinity, NaN and the truth values also come as arrays when sizes are given.
// inf and nan differ only in the number they pass to non_finite, which handles the optional class
// name; the truth values are one template that fills a logical array directly.
std::vector<Value> imaginary_unit(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 0, 0);
  return {double_scalar(0, 1)};
}

std::vector<Value> pi(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 0, 0);
  return {double_scalar(3.141592653589793)};
}

// Inf and NaN, or arrays of them: NaN(n), NaN(m, n, ...), NaN(..., 'single').
std::vector<Value> non_finite(std::span<const Value> args, double value) {
  if (args.empty()) return {double_scalar(value)};
  if (mxGetClassID(args.back().get()) == mxCHAR_CLASS) {
    const mxClassID c = class_named(args.back().get());
    // Integer classes have no infinity or NaN, so only the two floating-point ones pass. The name
    // stays in args, since filled_array is given the full list.
    if (c != mxDOUBLE_CLASS && c != mxSINGLE_CLASS) throw RunError("The class must be 'double' or 'single'.");
  }
  return {filled_array(args, value)};
}

std::vector<Value> inf(Workspace&, std::span<const Value> args, int) {
  return non_finite(args, std::numeric_limits<double>::infinity());
}

std::vector<Value> nan(Workspace&, std::span<const Value> args, int) {
  return non_finite(args, std::numeric_limits<double>::quiet_NaN());
}

// true, false, and arrays of them: true(n), true(m, n, ...).
template <bool truth>
std::vector<Value> truth_value(Workspace&, std::span<const Value> args, int) {
  if (args.empty()) return {logical_scalar(truth)};
  Dims dims = size_arguments(args);
  ArrayPtr out = make_array(mxLOGICAL_CLASS, dims);
  // The fill covers the element count, so a size of 0 writes nothing and gives an empty logical
  // array.
  std::fill_n(logical_data(out.get()), mxGetNumberOfElements(out.get()), truth);
  return {share(std::move(out))};
}

// i and j are two names for one function.
constexpr BuiltinEntry kEntries[] = {
    {"pi", pi, 1, "pi: 3.14159..."},
    {"Inf", inf, 1, "Inf, Inf(n), Inf(m, n, ...), Inf(..., 'single'): infinity, or an array of it"},
    {"NaN", nan, 1, "NaN, NaN(n), NaN(m, n, ...), NaN(..., 'single'): not a number, or an array of it"},
    {"i", imaginary_unit, 1, "i: the imaginary unit"},
    {"j", imaginary_unit, 1, "j: the imaginary unit"},
    {"true", truth_value<true>, 1, "true, true(n), true(m, n, ...): logical 1, or an array of them"},
    {"false", truth_value<false>, 1, "false, false(n), false(m, n, ...): logical 0, or an array of them"},
};

}  // namespace

std::span<const BuiltinEntry> constant_builtins() { return kEntries; }

}  // namespace mexhost::lang
