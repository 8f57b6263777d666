// The limits of the number classes and whole-number arithmetic: eps,
// realmax, realmin, flintmax, intmax, intmin, xor, bitand, bitor, bitxor,
// bitshift, idivide.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "arithmetic.h"
#include "builtins.h"
#include "errors.h"

namespace mexhost::lang {

namespace {

// The class a limit is asked of: 'double' (the default) or 'single'.
bool single_asked(std::span<const Value> args, const char* name) {
  check_arg_count(args, 0, 1);
  if (args.empty()) return false;
  const std::string c = text_argument(args[0], "The class");
  if (c != "double" && c != "single") throw RunError(std::string(name) + " takes the class 'double' or 'single'.");
  return c == "single";
}

Value single_scalar(float v) {
  ArrayPtr out = make_array(mxSINGLE_CLASS, Dims{1, 1});
  set_element(out.get(), 0, v);
  return share(std::move(out));
}

// eps, eps(x), eps('single'): the distance from |x| (1) to the next larger
// number of its class; NaN for NaN and Inf.
std::vector<Value> eps(Workspace&, std::span<const Value> args, int) {
  if (args.size() == 1 && !mxIsChar(args[0].get())) {
    const mxArray* x = args[0].get();
    if (mxGetClassID(x) != mxDOUBLE_CLASS && mxGetClassID(x) != mxSINGLE_CLASS)
      throw RunError("eps takes double or single values.");
    const bool single = mxGetClassID(x) == mxSINGLE_CLASS;
    Dims dims = dims_of(x);
    ArrayPtr out = make_array(mxGetClassID(x), dims);
    for (std::size_t i = 0; i < mxGetNumberOfElements(x); ++i) {
      const double v = std::fabs(static_cast<double>(real_at(x, i)));
      const double gap =
          !std::isfinite(v) ? NAN
          : single ? static_cast<double>(std::nextafter(static_cast<float>(v), INFINITY) - static_cast<float>(v))
                   : std::nextafter(v, INFINITY) - v;
      set_element(out.get(), i, gap);
    }
    return {share(std::move(out))};
  }
  return {single_asked(args, "eps") ? single_scalar(std::numeric_limits<float>::epsilon())
                                    : double_scalar(std::numeric_limits<double>::epsilon())};
}

// realmax, realmin, flintmax: the largest finite, the smallest normal
// positive, and the largest whole number below which every whole number is exact.
enum class Limit { largest, smallest, whole };

template <Limit limit>
std::vector<Value> real_limit(Workspace&, std::span<const Value> args, int) {
  const bool single = single_asked(args, limit == Limit::largest    ? "realmax"
                                         : limit == Limit::smallest ? "realmin"
                                                                    : "flintmax");
  switch (limit) {
    case Limit::largest:
      return {single ? single_scalar(std::numeric_limits<float>::max())
                     : double_scalar(std::numeric_limits<double>::max())};
    case Limit::smallest:
      return {single ? single_scalar(std::numeric_limits<float>::min())
                     : double_scalar(std::numeric_limits<double>::min())};
    case Limit::whole: return {single ? single_scalar(0x1p24f) : double_scalar(0x1p53)};
  }
  return {};
}

// The largest or smallest value of T, stored as T itself (exact for 64-bit
// classes, which a long double only holds where it is not emulated).
template <typename T>
void put_limit(void* data, bool largest) {
  *static_cast<T*>(data) = largest ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

// intmax(class), intmin(class): the largest and smallest value of an
// integer class, int32 by default, in that class.
template <bool largest>
std::vector<Value> integer_limit(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 0, 1);
  const mxClassID c = args.empty()              ? mxINT32_CLASS
                      : mxIsChar(args[0].get()) ? class_named(args[0].get())
                                                : mxGetClassID(args[0].get());
  if (!is_integer_class(c))
    throw RunError(std::string(largest ? "intmax" : "intmin") + " takes an integer class, such as 'int8' or 'uint64'.");
  ArrayPtr out = make_array(c, Dims{1, 1});
  void* data = mxGetData(out.get());
  switch (c) {
    case mxINT8_CLASS: put_limit<std::int8_t>(data, largest); break;
    case mxUINT8_CLASS: put_limit<std::uint8_t>(data, largest); break;
    case mxINT16_CLASS: put_limit<std::int16_t>(data, largest); break;
    case mxUINT16_CLASS: put_limit<std::uint16_t>(data, largest); break;
    case mxINT32_CLASS: put_limit<std::int32_t>(data, largest); break;
    case mxUINT32_CLASS: put_limit<std::uint32_t>(data, largest); break;
    case mxINT64_CLASS: put_limit<std::int64_t>(data, largest); break;
    default: put_limit<std::uint64_t>(data, largest); break;
  }
  return {share(std::move(out))};
}

// xor(a, b): true where exactly one of the two is non-zero.
long double exclusive_or(long double a, long double b) { return (a != 0) != (b != 0); }

std::vector<Value> xor_function(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  for (const Value& v : args)
    for (std::size_t i = 0; i < mxGetNumberOfElements(v.get()); ++i)
      if (is_nan_value(real_at(v.get(), i))) throw RunError("NaN cannot become logical.");
  return {converted(map_pairs(args[0], args[1], "xor", exclusive_or), mxLOGICAL_CLASS)};
}

// The whole non-negative value of an element of a bit function's argument.
std::uint64_t bits_of(long double v, const char* name) {
  if (v < 0 || v != std::floor(v) || v >= 0x1p64L)
    throw RunError(std::string(name) + " takes whole numbers from 0 below 2^64.");
  return static_cast<std::uint64_t>(v);
}

template <int op>
long double bit_operation(long double a, long double b) {
  constexpr const char* kNames[] = {"bitand", "bitor", "bitxor"};
  const std::uint64_t x = bits_of(a, kNames[op]), y = bits_of(b, kNames[op]);
  return static_cast<long double>(op == 0 ? x & y : op == 1 ? x | y : x ^ y);
}

// bitand, bitor, bitxor: of the whole numbers element by element, in the class the pair gives.
template <int op>
std::vector<Value> bit_function(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  constexpr const char* kNames[] = {"bitand", "bitor", "bitxor"};
  return {map_pairs(args[0], args[1], kNames[op], bit_operation<op>)};
}

// f of the elements of a and b paired (of one size, or one a scalar), in
// the class the pair gives as arithmetic does.
template <typename F>
Value paired(const Value& a, const Value& b, const char* name, F f) {
  const mxArray* x = a.get();
  const mxArray* y = b.get();
  if (!is_scalar(x) && !is_scalar(y) && dims_of(x) != dims_of(y))
    throw RunError(std::string(name) + " needs two arrays of one size, or a scalar: " + shape_text(x) + " and " +
                   shape_text(y) + ".");
  const mxClassID c = arithmetic_class(a, b, Op::times);
  Dims dims = dims_of(is_scalar(x) ? y : x);
  ArrayPtr out = make_array(c, dims);
  for (std::size_t i = 0; i < mxGetNumberOfElements(out.get()); ++i)
    set_element(out.get(), i, f(real_at(x, is_scalar(x) ? 0 : i), real_at(y, is_scalar(y) ? 0 : i)));
  return share(std::move(out));
}

// The bits of a value of class c: 53 for double, else the integer's width.
int bit_width(mxClassID c) {
  switch (c) {
    case mxINT8_CLASS:
    case mxUINT8_CLASS: return 8;
    case mxINT16_CLASS:
    case mxUINT16_CLASS: return 16;
    case mxINT32_CLASS:
    case mxUINT32_CLASS: return 32;
    case mxINT64_CLASS:
    case mxUINT64_CLASS: return 64;
    default: return 53;
  }
}

// bitshift(a, k): a shifted k bits left (right for negative k), the bits
// past the class's width dropped (53 for double).
std::vector<Value> bitshift(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  const mxClassID c = mxGetClassID(args[0].get());
  if (c == mxSINGLE_CLASS || !is_numeric_like(c)) throw RunError("bitshift takes double or integer values.");
  const int width = bit_width(c);
  const std::uint64_t mask = width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
  return {paired(args[0], args[1], "bitshift", [mask](long double a, long double k) -> long double {
    const std::uint64_t x = bits_of(a, "bitshift");
    if (k != std::floor(k)) throw RunError("The shift of bitshift must be a whole number.");
    if (std::fabs(static_cast<double>(k)) >= 64) return 0;
    const int s = static_cast<int>(k);
    return static_cast<long double>(s >= 0 ? (x << s) & mask : x >> -s);
  })};
}

// idivide(a, b), idivide(a, b, rounding): whole-number division of integer
// values, 'fix' (the default) toward zero, or 'round', 'floor', 'ceil'; a
// division by 0 saturates.
std::vector<Value> idivide(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 3);
  if (!is_integer_class(mxGetClassID(args[0].get())) && !is_integer_class(mxGetClassID(args[1].get())))
    throw RunError("idivide needs at least one integer argument.");
  const std::string how = args.size() == 3 ? text_argument(args[2], "The rounding") : "fix";
  long double (*round_quotient)(long double) = how == "fix"     ? static_cast<long double (*)(long double)>(std::trunc)
                                               : how == "round" ? static_cast<long double (*)(long double)>(std::round)
                                               : how == "floor" ? static_cast<long double (*)(long double)>(std::floor)
                                               : how == "ceil"  ? static_cast<long double (*)(long double)>(std::ceil)
                                                                : nullptr;
  if (round_quotient == nullptr) throw RunError("idivide rounds by 'fix', 'round', 'floor' or 'ceil'.");
  return {paired(args[0], args[1], "idivide", [round_quotient](long double a, long double b) -> long double {
    if (b == 0) return a == 0 ? 0 : a > 0 ? 1.0e30L : -1.0e30L;
    return round_quotient(a / b);
  })};
}

constexpr BuiltinEntry kEntries[] = {
    {"eps", eps, 1, "eps, eps(x), eps('single'): the distance from 1 (or |x|) to the next larger number"},
    {"realmax", real_limit<Limit::largest>, 1, "realmax, realmax('single'): the largest finite number"},
    {"realmin", real_limit<Limit::smallest>, 1, "realmin, realmin('single'): the smallest normal positive number"},
    {"flintmax", real_limit<Limit::whole>, 1, "flintmax: 2^53, below which every whole number is exact"},
    {"intmax", integer_limit<true>, 1, "intmax(class): the largest value of an integer class (int32)"},
    {"intmin", integer_limit<false>, 1, "intmin(class): the smallest value of an integer class (int32)"},
    {"xor", xor_function, 1, "xor(a, b): true where exactly one of a and b is non-zero"},
    {"bitand", bit_function<0>, 1, "bitand(a, b): the bits set in both, element by element"},
    {"bitor", bit_function<1>, 1, "bitor(a, b): the bits set in either"},
    {"bitxor", bit_function<2>, 1, "bitxor(a, b): the bits set in exactly one"},
    {"bitshift", bitshift, 1, "bitshift(a, k): a shifted k bits left, or right for negative k"},
    {"idivide", idivide, 1, "idivide(a, b, rounding): integer division, 'fix' (default), 'round', 'floor', 'ceil'"},
};

}  // namespace

std::span<const BuiltinEntry> number_builtins() { return kEntries; }

}  // namespace mexhost::lang
