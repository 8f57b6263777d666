// Functions of each element: abs, sqrt, exp, log, sin, cos, floor, ceil, round, fix, real, imag, mod, rem.
#include <cmath>
#include <complex>
#include <limits>
#include <string>

#include "arithmetic.h"
#include "builtins.h"
#include "errors.h"

namespace mexhost::lang {

namespace {

using Complex = std::complex<double>;

struct ElementFunction {
  const char* name;
  double (*real)(double);
  Complex (*complex)(Complex);   // also for reals outside the real domain
  bool (*leaves_reals)(double);  // whether a real argument has a real result
  bool on_integers;              // integer classes keep their class and values (rounding)
};

bool always(double) { return true; }
bool not_negative(double v) { return !(v < 0); }

double real_abs(double v) { return std::fabs(v); }
double real_sqrt(double v) { return std::sqrt(v); }
double real_exp(double v) { return std::exp(v); }
double real_log(double v) { return std::log(v); }
double real_sin(double v) { return std::sin(v); }
double real_cos(double v) { return std::cos(v); }
double real_floor(double v) { return std::floor(v); }
double real_ceil(double v) { return std::ceil(v); }
double real_round(double v) { return std::round(v); }  // halves away from zero
double real_fix(double v) { return std::trunc(v); }
Complex complex_abs(Complex v) { return std::abs(v); }
Complex complex_sqrt(Complex v) { return std::sqrt(v); }
Complex complex_exp(Complex v) { return std::exp(v); }
Complex complex_log(Complex v) { return std::log(v); }
Complex complex_sin(Complex v) { return std::sin(v); }
Complex complex_cos(Complex v) { return std::cos(v); }

Value apply(const ElementFunction& f, std::span<const Value> args) {
  check_arg_count(args, 1, 1);
  const mxArray* x = args[0].get();
  const mxClassID c = mxGetClassID(x);
  if (!is_numeric_like(c)) throw RunError(std::string("A ") + class_name_of(x) + " value holds no numbers.");
  if (is_integer_class(c) && !f.on_integers)
    throw RunError(std::string(f.name) + " is not defined for " + class_name(c) + "; convert with double first.");
  const mxClassID result = c == mxSINGLE_CLASS || is_integer_class(c) ? c : mxDOUBLE_CLASS;
  const std::size_t n = mxGetNumberOfElements(x);
  bool complex = mxIsComplex(x);
  for (std::size_t i = 0; i < n && !complex; ++i) complex = !f.leaves_reals(static_cast<double>(real_at(x, i)));
  Dims dims = dims_of(x);
  ArrayPtr out = make_array(result, dims, complex && f.complex != nullptr);
  InterruptPoll poll;
  for (std::size_t i = 0; i < n; ++i) {
    const double re = static_cast<double>(real_at(x, i));
    if (is_integer_class(c)) {
      set_element(out.get(), i, f.real == real_abs ? std::fabs(real_at(x, i)) : real_at(x, i));
    } else if (complex && f.complex != nullptr) {
      const Complex r = f.complex(Complex(re, static_cast<double>(imag_at(x, i))));
      set_element(out.get(), i, r.real(), r.imag());
    } else if (complex) {
      set_element(out.get(), i, f.real(re), f.real(static_cast<double>(imag_at(x, i))));
    } else {
      set_element(out.get(), i, f.real(re));
    }
    poll.tick();
  }
  return without_zero_imaginary(share(std::move(out)));
}

// Rounding functions round both parts of a complex number (complex null).
constexpr ElementFunction kAbs{"abs", real_abs, complex_abs, always, true};
constexpr ElementFunction kSqrt{"sqrt", real_sqrt, complex_sqrt, not_negative, false};
constexpr ElementFunction kExp{"exp", real_exp, complex_exp, always, false};
constexpr ElementFunction kLog{"log", real_log, complex_log, not_negative, false};
constexpr ElementFunction kSin{"sin", real_sin, complex_sin, always, false};
constexpr ElementFunction kCos{"cos", real_cos, complex_cos, always, false};
constexpr ElementFunction kFloor{"floor", real_floor, nullptr, always, true};
constexpr ElementFunction kCeil{"ceil", real_ceil, nullptr, always, true};
constexpr ElementFunction kRound{"round", real_round, nullptr, always, true};
constexpr ElementFunction kFix{"fix", real_fix, nullptr, always, true};

template <const ElementFunction& f>
std::vector<Value> element_function(Workspace&, std::span<const Value> args, int) {
  return {apply(f, args)};
}

// real(x), imag(x): one part of each element, in x's class.
template <bool imaginary>
std::vector<Value> part(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const mxArray* x = args[0].get();
  if (!is_numeric_like(mxGetClassID(x)))
    throw RunError(std::string("A ") + class_name_of(x) + " value holds no numbers.");
  const mxClassID c =
      mxGetClassID(x) == mxCHAR_CLASS || mxGetClassID(x) == mxLOGICAL_CLASS ? mxDOUBLE_CLASS : mxGetClassID(x);
  Dims dims = dims_of(x);
  ArrayPtr out = make_array(c, dims);
  const std::size_t n = mxGetNumberOfElements(x);
  for (std::size_t i = 0; i < n; ++i) set_element(out.get(), i, imaginary ? imag_at(x, i) : real_at(x, i));
  return {share(std::move(out))};
}

// mod: the remainder with the sign of the divisor; mod(x, 0) is x.
long double modulo(long double x, long double y) {
  if (y == 0) return x;
  long double r = std::fmod(x, y);
  if (r != 0 && (r < 0) != (y < 0)) r += y;
  return r;
}

// rem: the remainder with the sign of the dividend; rem(x, 0) is NaN.
long double remainder_of(long double x, long double y) {
  if (y == 0) return std::numeric_limits<long double>::quiet_NaN();
  return std::fmod(x, y);
}

std::vector<Value> mod(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  return {map_pairs(args[0], args[1], "mod", modulo)};
}

std::vector<Value> rem(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  return {map_pairs(args[0], args[1], "rem", remainder_of)};
}

constexpr BuiltinEntry kEntries[] = {
    {"abs", element_function<kAbs>, 1, "abs(x): the magnitude of each element"},
    {"sqrt", element_function<kSqrt>, 1, "sqrt(x): the square root of each element, complex for negatives"},
    {"exp", element_function<kExp>, 1, "exp(x): e to the power of each element"},
    {"log", element_function<kLog>, 1, "log(x): the natural logarithm of each element, complex for negatives"},
    {"sin", element_function<kSin>, 1, "sin(x): the sine of each element, in radians"},
    {"cos", element_function<kCos>, 1, "cos(x): the cosine of each element, in radians"},
    {"real", part<false>, 1, "real(x): the real part of each element"},
    {"imag", part<true>, 1, "imag(x): the imaginary part of each element"},
    {"floor", element_function<kFloor>, 1, "floor(x): each element rounded down"},
    {"ceil", element_function<kCeil>, 1, "ceil(x): each element rounded up"},
    {"round", element_function<kRound>, 1, "round(x): each element rounded to the nearest whole, halves away from 0"},
    {"fix", element_function<kFix>, 1, "fix(x): each element rounded toward zero"},
    {"mod", mod, 1, "mod(x, y): the remainder of x / y with the sign of y; mod(x, 0) is x"},
    {"rem", rem, 1, "rem(x, y): the remainder of x / y with the sign of x; rem(x, 0) is NaN"},
};

}  // namespace

std::span<const BuiltinEntry> elementary_builtins() { return kEntries; }

}  // namespace mexhost::lang
