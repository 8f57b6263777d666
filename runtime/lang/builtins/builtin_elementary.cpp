// Functions of each element: abs, sign, sqrt, exp, the logarithms, the trigonometric and hyperbolic
// functions, erf, gamma, rounding, real, imag, conj, angle, mod, rem, atan2.
#include <cmath>
#include <complex>
#include <limits>
#include <optional>
#include <string>

#include "arithmetic.h"
#include "builtins.h"
#include "errors.h"
#include "sparse_arithmetic.h"

namespace mexhost::lang {

namespace {

using Complex = std::complex<double>;

// Computes mathematical functions element by element and registers them as built-ins. Most
// one-argument functions are a constexpr ElementFunction row, which element_function turns into a
// built-in and apply runs: apply checks the class, decides whether the whole result is real or
// complex, then loops. Full real doubles take a shorter path through real_doubles first. Functions
// that need other arguments or another result class have loops of their own, and the two-argument
// ones atan2, hypot, mod and rem hand a scalar function to map_pairs. No state is kept between
// calls.
struct ElementFunction {
  // Used in the error messages of apply; the name a script calls comes from kEntries, so the two
  // must be kept the same by hand.
  const char* name;
  double (*real)(double);
  Complex (*complex)(Complex);   // also for reals outside the real domain; null: both parts by real
  bool (*leaves_reals)(double);  // whether a real argument has a real result
  // Of an integer class's element, in that class; null where the function
  // is not defined for integers.
  long double (*on_integer)(long double);
  // apply tests this before it touches any element. The rows that set it have no complex version
  // to call.
  bool real_only = false;  // complex arguments refused
};

// The tests below decide whether a real argument may stay real. The ones with a bound are written
// as negations so that NaN passes: NaN < 0 is false, so not_negative(NaN) is true and sqrt(NaN)
// stays a real NaN. Written as v >= 0, a single NaN would turn the whole array complex.
bool always(double) { return true; }
bool not_negative(double v) { return !(v < 0); }
bool within_one(double v) { return !(v < -1 || v > 1); }
bool at_least_one(double v) { return !(v < 1); }

// An integer is already whole, so the four rounding functions hand it back as it is.
long double integer_kept(long double v) { return v; }
// The negation happens in long double, where the lowest value of a signed class has a positive
// counterpart: -128 of int8 becomes 128 here, and set_element is left to store it in the class.
long double integer_abs(long double v) { return v < 0 ? -v : v; }
long double integer_sign(long double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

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
double real_sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : v; }  // NaN stays NaN, -0 stays -0
double real_log10(double v) { return std::log10(v); }
double real_log2(double v) { return std::log2(v); }
double real_tan(double v) { return std::tan(v); }
double real_asin(double v) { return std::asin(v); }
double real_acos(double v) { return std::acos(v); }
double real_atan(double v) { return std::atan(v); }
double real_sinh(double v) { return std::sinh(v); }
double real_cosh(double v) { return std::cosh(v); }
double real_tanh(double v) { return std::tanh(v); }
double real_asinh(double v) { return std::asinh(v); }
double real_acosh(double v) { return std::acosh(v); }
double real_atanh(double v) { return std::atanh(v); }
double real_erf(double v) { return std::erf(v); }
double real_erfc(double v) { return std::erfc(v); }
// v == 0 holds for both zeros, and copysign tells them apart: gamma(0) is Inf and gamma(-0) is
// -Inf.
double real_gamma(double v) { return v == 0 ? std::copysign(INFINITY, v) : std::tgamma(v); }
// lgamma gives the logarithm of the magnitude of gamma, so negative arguments have a real result
// too and kGammaln can use always.
double real_gammaln(double v) { return std::lgamma(v); }
// The magnitude returns as a complex number with imaginary part 0, 3+4i as 5+0i; apply passes the
// finished array through without_zero_imaginary.
Complex complex_abs(Complex v) { return std::abs(v); }
// Zero is answered apart because 0 / abs(0) would be NaN. Other values are scaled to length 1:
// 3+4i becomes 0.6+0.8i.
Complex complex_sign(Complex v) { return v == Complex(0) ? Complex(0) : v / std::abs(v); }
// Change of base by the natural logarithm: log10(-100) is (4.605+3.142i) / 2.303, about 2+1.364i.
// complex_log2 does the same with log(2).
Complex complex_log10(Complex v) { return std::log(v) / std::log(10.0); }
Complex complex_log2(Complex v) { return std::log(v) / std::log(2.0); }
Complex complex_tan(Complex v) { return std::tan(v); }
Complex complex_asin(Complex v) { return std::asin(v); }
Complex complex_acos(Complex v) { return std::acos(v); }
Complex complex_atan(Complex v) { return std::atan(v); }
Complex complex_sinh(Complex v) { return std::sinh(v); }
Complex complex_cosh(Complex v) { return std::cosh(v); }
Complex complex_tanh(Complex v) { return std::tanh(v); }
Complex complex_asinh(Complex v) { return std::asinh(v); }
Complex complex_acosh(Complex v) { return std::acosh(v); }
Complex complex_atanh(Complex v) { return std::atanh(v); }
Complex complex_sqrt(Complex v) { return std::sqrt(v); }
Complex complex_exp(Complex v) { return std::exp(v); }
Complex complex_log(Complex v) { return std::log(v); }
Complex complex_sin(Complex v) { return std::sin(v); }
Complex complex_cos(Complex v) { return std::cos(v); }

// Of full real doubles, read and written straight from their data, checked
// once; nothing where some element has a complex result.
std::optional<Value> real_doubles(const ElementFunction& f, const mxArray* x, std::size_t n) {
  const double* values = mxGetPr(x);
  // The whole array is tested before anything is allocated. For sqrt of [4 -1] the -1 ends the
  // attempt here, and apply starts over on its general path.
  for (std::size_t i = 0; i < n; ++i)
    if (!f.leaves_reals(values[i])) return std::nullopt;
  ArrayPtr out = make_array(mxDOUBLE_CLASS, dims_of(x), false);
  double* results = mxGetPr(out.get());
  InterruptPoll poll;
  for (std::size_t i = 0; i < n; ++i) {
    results[i] = f.real(values[i]);
    poll.tick();
  }
  return share(std::move(out));
}

// Runs one table row over one array. The checks come first and the later code leans on them; after
// them the result's class and complexity are fixed for the whole array, and only then are elements
// computed.
Value apply(const ElementFunction& f, std::span<const Value> args) {
  check_arg_count(args, 1, 1);
  const mxArray* x = args[0].get();
  const mxClassID c = mxGetClassID(x);
  if (!is_numeric_like(c)) throw RunError(std::string("A ") + class_name_of(x) + " value holds no numbers.");
  // The loop below calls on_integer without testing it for null, so this check must stay ahead of
  // it. It is also what makes sqrt(int32(4)) an error instead of a rounded result.
  if (is_integer_class(c) && f.on_integer == nullptr)
    throw RunError(std::string(f.name) + " is not defined for " + class_name(c) + "; convert with double first.");
  if (f.real_only && mxIsComplex(x)) throw RunError(std::string(f.name) + " takes real numbers only.");
  // Single and integer inputs keep their class; char and logical become double, so abs('A') is the
  // double 65.
  const mxClassID result = c == mxSINGLE_CLASS || is_integer_class(c) ? c : mxDOUBLE_CLASS;
  const std::size_t n = mxGetNumberOfElements(x);
  // Sparse matrices must stay out of this path: mxGetPr of a sparse matrix holds only the stored
  // entries, while n counts all rows times columns, so real_doubles would read past the end.
  if (c == mxDOUBLE_CLASS && !mxIsComplex(x) && !mxIsSparse(x)) {
    if (auto real = real_doubles(f, x, n)) return *real;
  }
  bool complex = mxIsComplex(x);
  // One element outside the real domain is enough to make the result complex, and the search stops
  // at the first. A complex input skips the search altogether.
  for (std::size_t i = 0; i < n && !complex; ++i) complex = !f.leaves_reals(static_cast<double>(real_at(x, i)));
  Dims dims = dims_of(x);
  ArrayPtr out = make_array(result, dims, complex && f.complex != nullptr);
  InterruptPoll poll;
  for (std::size_t i = 0; i < n; ++i) {
    const double re = static_cast<double>(real_at(x, i));
    // The element goes to on_integer straight from real_at and not by way of re. A double holds
    // every whole number only up to 2^53, so 9007199254740993 of an int64 would become
    // 9007199254740992 in re.
    if (is_integer_class(c)) {
      set_element(out.get(), i, f.on_integer(real_at(x, i)));
    } else if (complex && f.complex != nullptr) {
      // Once the result is complex, every element takes this branch, also those with a real
      // answer: for sqrt of [4 -1] the 4 gives 2+0i and the -1 gives 0+1i.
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
constexpr ElementFunction kAbs{"abs", real_abs, complex_abs, always, integer_abs};
constexpr ElementFunction kSign{"sign", real_sign, complex_sign, always, integer_sign};
// The fourth field sets where real results end, and the nullptr after it makes apply refuse
// integer classes. Zero counts as inside for the logarithms below as well, so log(0) is a real
// -Inf.
constexpr ElementFunction kSqrt{"sqrt", real_sqrt, complex_sqrt, not_negative, nullptr};
constexpr ElementFunction kExp{"exp", real_exp, complex_exp, always, nullptr};
constexpr ElementFunction kLog{"log", real_log, complex_log, not_negative, nullptr};
constexpr ElementFunction kLog10{"log10", real_log10, complex_log10, not_negative, nullptr};
constexpr ElementFunction kLog2{"log2", real_log2, complex_log2, not_negative, nullptr};
constexpr ElementFunction kSin{"sin", real_sin, complex_sin, always, nullptr};
constexpr ElementFunction kCos{"cos", real_cos, complex_cos, always, nullptr};
constexpr ElementFunction kTan{"tan", real_tan, complex_tan, always, nullptr};
// The bounds themselves are inside: asin(1) is a real pi/2, while asin(2) sends the array to
// complex_asin.
constexpr ElementFunction kAsin{"asin", real_asin, complex_asin, within_one, nullptr};
constexpr ElementFunction kAcos{"acos", real_acos, complex_acos, within_one, nullptr};
constexpr ElementFunction kAtan{"atan", real_atan, complex_atan, always, nullptr};
constexpr ElementFunction kSinh{"sinh", real_sinh, complex_sinh, always, nullptr};
constexpr ElementFunction kCosh{"cosh", real_cosh, complex_cosh, always, nullptr};
constexpr ElementFunction kTanh{"tanh", real_tanh, complex_tanh, always, nullptr};
constexpr ElementFunction kAsinh{"asinh", real_asinh, complex_asinh, always, nullptr};
// The real domain starts at 1, where acosh is 0; acosh(0.5) is worked out by complex_acosh.
constexpr ElementFunction kAcosh{"acosh", real_acosh, complex_acosh, at_least_one, nullptr};
// within_one lets -1 and 1 through, so atanh(1) is a real Inf.
constexpr ElementFunction kAtanh{"atanh", real_atanh, complex_atanh, within_one, nullptr};
// These four rows have neither a complex nor an integer version, so apply accepts real arguments
// of the other numeric classes and refuses the rest.
constexpr ElementFunction kErf{"erf", real_erf, nullptr, always, nullptr, true};
constexpr ElementFunction kErfc{"erfc", real_erfc, nullptr, always, nullptr, true};
constexpr ElementFunction kGamma{"gamma", real_gamma, nullptr, always, nullptr, true};
constexpr ElementFunction kGammaln{"gammaln", real_gammaln, nullptr, always, nullptr, true};
constexpr ElementFunction kFloor{"floor", real_floor, nullptr, always, integer_kept};
constexpr ElementFunction kCeil{"ceil", real_ceil, nullptr, always, integer_kept};
constexpr ElementFunction kRound{"round", real_round, nullptr, always, integer_kept};
constexpr ElementFunction kFix{"fix", real_fix, nullptr, always, integer_kept};

// Taking the row as a template argument gives each function its own plain function pointer, which
// is what a kEntries row holds; no wrapper has to be written by hand.
template <const ElementFunction& f>
std::vector<Value> element_function(Workspace&, std::span<const Value> args, int) {
  return {apply(f, args)};
}

// abs keeps a sparse matrix sparse: the magnitudes of its stored values.
std::vector<Value> magnitude(Workspace& ws, std::span<const Value> args, int nlhs) {
  // The count is tested before args[0] is read, so abs() with no argument falls through to the
  // argument check in apply and does not index an empty span.
  if (args.size() == 1 && mxIsSparse(args[0].get())) return {sparse_abs(args[0])};
  return element_function<kAbs>(ws, args, nlhs);
}

// real(x), imag(x): one part of each element, in x's class.
template <bool imaginary>
std::vector<Value> part(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const mxArray* x = args[0].get();
  if (!is_numeric_like(mxGetClassID(x)))
    throw RunError(std::string("A ") + class_name_of(x) + " value holds no numbers.");
  // Char and logical have their parts returned as double, so real('A') is 65 and not a character.
  const mxClassID c =
      mxGetClassID(x) == mxCHAR_CLASS || mxGetClassID(x) == mxLOGICAL_CLASS ? mxDOUBLE_CLASS : mxGetClassID(x);
  Dims dims = dims_of(x);
  ArrayPtr out = make_array(c, dims);
  const std::size_t n = mxGetNumberOfElements(x);
  for (std::size_t i = 0; i < n; ++i) set_element(out.get(), i, imaginary ? imag_at(x, i) : real_at(x, i));
  return {share(std::move(out))};
}

// round(x, n): to n digits after the point (before it, for negative n), of
// doubles and singles; the scaled value rounds as round(x) does.
std::vector<Value> round_to(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  // Without a digit count the call is the same as for any table row, with its checks and its
  // treatment of integers.
  if (args.size() == 1) return {apply(kRound, args)};
  const double digits = real_scalar_of(args[1].get(), "The number of digits");
  // A NaN digit count is refused here too, since NaN differs from its own floor.
  if (digits != std::floor(digits)) throw RunError("The number of digits of round must be a whole number.");
  const mxClassID c = mxGetClassID(args[0].get());
  if (is_integer_class(c)) return {args[0]};
  if (mxIsComplex(args[0].get())) throw RunError("round to digits takes real numbers only.");
  const Value x = converted(args[0], c == mxSINGLE_CLASS ? mxSINGLE_CLASS : mxDOUBLE_CLASS);
  Dims dims = dims_of(x.get());
  ArrayPtr out = make_array(mxGetClassID(x.get()), dims);
  // The scale is a power of ten of at least 1 for either sign of digits, and the sign chooses
  // below whether to multiply or divide first. 100 is exact in a double where 0.01 is not, so
  // dividing by 100 adds less error than multiplying by 0.01.
  const double scale = std::pow(10.0, std::fabs(digits));
  const std::size_t n = mxGetNumberOfElements(x.get());
  for (std::size_t i = 0; i < n; ++i) {
    const double v = static_cast<double>(real_at(x.get(), i));
    // round(3.14159, 2) goes 314.159, 314, 3.14; round(1234, -2) goes 12.34, 12, 1200.
    const double r = digits >= 0 ? std::round(v * scale) / scale : std::round(v / scale) * scale;
    // Scaling can overflow though v is finite: 1e300 to 10 digits passes through 1e310, which is
    // Inf, so v is kept as it was. Inf and NaN elements keep their value by the same test.
    set_element(out.get(), i, std::isfinite(r) ? r : v);
  }
  return {share(std::move(out))};
}

// conj(x): each element with its imaginary part negated; angle(x): the
// phase of each element, in radians.
std::vector<Value> conj(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const mxArray* x = args[0].get();
  if (!is_numeric_like(mxGetClassID(x)))
    throw RunError(std::string("A ") + class_name_of(x) + " value holds no numbers.");
  // A real array is its own conjugate, so the same Value is returned and no array is built.
  if (!mxIsComplex(x)) return {args[0]};
  Dims dims = dims_of(x);
  ArrayPtr out = make_array(mxGetClassID(x), dims, true);
  const std::size_t n = mxGetNumberOfElements(x);
  for (std::size_t i = 0; i < n; ++i) set_element(out.get(), i, real_at(x, i), 0 - imag_at(x, i));  // 0 - 0 is +0
  return {share(std::move(out))};
}

std::vector<Value> angle(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const mxArray* x = args[0].get();
  if (!is_numeric_like(mxGetClassID(x)))
    throw RunError(std::string("A ") + class_name_of(x) + " value holds no numbers.");
  Dims dims = dims_of(x);
  // Integer input gives double, because a phase is seldom whole: 3+4i has atan2(4, 3), about
  // 0.927. Only single keeps its class.
  ArrayPtr out = make_array(mxGetClassID(x) == mxSINGLE_CLASS ? mxSINGLE_CLASS : mxDOUBLE_CLASS, dims);
  const std::size_t n = mxGetNumberOfElements(x);
  for (std::size_t i = 0; i < n; ++i)
    set_element(out.get(), i, std::atan2(static_cast<double>(imag_at(x, i)), static_cast<double>(real_at(x, i))));
  return {share(std::move(out))};
}

// complex(a), complex(a, b): a + b*i kept complex even where b is zero, of
// a's class (single where either is single); the two of one size, or a scalar.
std::vector<Value> complex(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  for (const Value& v : args)
    if (!is_numeric_like(mxGetClassID(v.get())) || mxIsComplex(v.get())) throw RunError("complex takes real numbers.");
  const mxArray* re = args[0].get();
  const mxArray* im = args.size() == 2 ? args[1].get() : nullptr;
  // The array that gives the result its size. It is b only when a is a scalar, so complex(0, [1 2
  // 3]) is 1 by 3; otherwise it is a.
  const mxArray* shaped = im != nullptr && is_scalar(re) ? im : re;
  if (im != nullptr && !is_scalar(im) && !is_scalar(re) && dims_of(re) != dims_of(im))
    throw RunError("complex needs two arrays of one size, or a scalar: " + shape_text(re) + " and " + shape_text(im) +
                   ".");
  const bool single = mxIsSingle(re) || (im != nullptr && mxIsSingle(im));
  // An integer class of a comes before single: complex(int8(1), single(2)) is int8. Char and
  // logical parts fall through to double unless the other part is single.
  const mxClassID c = is_integer_class(mxGetClassID(re)) ? mxGetClassID(re) : single ? mxSINGLE_CLASS : mxDOUBLE_CLASS;
  Dims dims = dims_of(shaped);
  // Allocated complex from the start and, unlike the result of apply, returned without a pass
  // through without_zero_imaginary; that pass would work against complex(1, 0) staying complex.
  ArrayPtr out = make_array(c, dims, true);
  const std::size_t n = mxGetNumberOfElements(out.get());
  // A scalar part is read at index 0 every time, which repeats it over the other part's elements.
  // The size check above ensures that i is in range for a part that is not a scalar.
  for (std::size_t i = 0; i < n; ++i)
    set_element(out.get(), i, real_at(re, is_scalar(re) ? 0 : i),
                im == nullptr ? 0 : real_at(im, is_scalar(im) ? 0 : i));
  return {share(std::move(out))};
}

// atan2(y, x): the angle of the point (x, y), in (-pi, pi]; hypot(x, y):
// its distance from the origin, without overflow on the way.
// In double, as the values are: long double is only emulated in some
// environments (valgrind computes it with double's range, so hypot overflowed).
long double angle_of_point(long double y, long double x) {
  // The parameters come y first, in the order of the script's arguments: atan2(1, 0) is pi/2, and
  // swapping them would give 0.
  return std::atan2(static_cast<double>(y), static_cast<double>(x));
}
// For 3e200 and 4e200 this gives 5e200, where the sum of the squares would exceed the range of a
// double.
long double distance_of_point(long double x, long double y) {
  return std::hypot(static_cast<double>(x), static_cast<double>(y));
}

// The name is a template parameter so that the error below and map_pairs can both use it while the
// instance remains a plain function.
template <const char* name, long double (*f)(long double, long double)>
std::vector<Value> real_pair_function(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  for (const Value& v : args)
    if (mxIsComplex(v.get())) throw RunError(std::string(name) + " takes real numbers only.");
  return {map_pairs(args[0], args[1], name, f)};
}

// Named arrays, because a string literal cannot be a template argument for a const char*
// parameter.
constexpr char kAtan2Name[] = "atan2";
constexpr char kHypotName[] = "hypot";

// mod: the remainder with the sign of the divisor; mod(x, 0) is x.
long double modulo(long double x, long double y) {
  // fmod by 0 would give NaN, so the zero divisor is answered before it.
  if (y == 0) return x;
  long double r = std::fmod(x, y);
  // fmod takes the sign of x, so a remainder on the wrong side of zero moves by one divisor:
  // mod(-7, 3) goes from -1 to 2, and mod(7, -3) from 1 to -2. The test for r != 0 keeps exact
  // multiples at zero; without it mod(6, -3) would be -3.
  if (r != 0 && (r < 0) != (y < 0)) r += y;
  return r;
}

// rem: the remainder with the sign of the dividend; rem(x, 0) is NaN.
long double remainder_of(long double x, long double y) {
  if (y == 0) return std::numeric_limits<long double>::quiet_NaN();
  // fmod already follows the sign of x, so nothing is corrected: rem(-7, 3) is -1 where mod gives
  // 2.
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

// Each row ties the name a script uses to its function and help text. abs and round point to
// magnitude and round_to, which do their extra work and otherwise go on to apply; naming
// element_function there would lose sparse results and the digit count.
constexpr BuiltinEntry kEntries[] = {
    {"abs", magnitude, 1, "abs(x): the magnitude of each element; of a sparse matrix, sparse"},
    {"sqrt", element_function<kSqrt>, 1, "sqrt(x): the square root of each element, complex for negatives"},
    {"exp", element_function<kExp>, 1, "exp(x): e to the power of each element"},
    {"log", element_function<kLog>, 1, "log(x): the natural logarithm of each element, complex for negatives"},
    {"sin", element_function<kSin>, 1, "sin(x): the sine of each element, in radians"},
    {"cos", element_function<kCos>, 1, "cos(x): the cosine of each element, in radians"},
    {"sign", element_function<kSign>, 1, "sign(x): 1, 0 or -1 after the sign of each element; x./abs(x) when complex"},
    {"log10", element_function<kLog10>, 1, "log10(x): the logarithm to base 10 of each element"},
    {"log2", element_function<kLog2>, 1, "log2(x): the logarithm to base 2 of each element"},
    {"tan", element_function<kTan>, 1, "tan(x): the tangent of each element, in radians"},
    {"asin", element_function<kAsin>, 1, "asin(x): the inverse sine of each element, complex beyond [-1, 1]"},
    {"acos", element_function<kAcos>, 1, "acos(x): the inverse cosine of each element, complex beyond [-1, 1]"},
    {"atan", element_function<kAtan>, 1, "atan(x): the inverse tangent of each element, in (-pi/2, pi/2)"},
    {"atan2", real_pair_function<kAtan2Name, angle_of_point>, 1,
     "atan2(y, x): the angle of each point (x, y) from the x axis, in (-pi, pi]"},
    {"hypot", real_pair_function<kHypotName, distance_of_point>, 1,
     "hypot(x, y): sqrt(x.^2 + y.^2) of each pair, without overflow on the way"},
    {"sinh", element_function<kSinh>, 1, "sinh(x): the hyperbolic sine of each element"},
    {"cosh", element_function<kCosh>, 1, "cosh(x): the hyperbolic cosine of each element"},
    {"tanh", element_function<kTanh>, 1, "tanh(x): the hyperbolic tangent of each element"},
    {"asinh", element_function<kAsinh>, 1, "asinh(x): the inverse hyperbolic sine of each element"},
    {"acosh", element_function<kAcosh>, 1, "acosh(x): the inverse hyperbolic cosine of each element, complex below 1"},
    {"atanh", element_function<kAtanh>, 1, "atanh(x): the inverse hyperbolic tangent, complex beyond [-1, 1]"},
    {"erf", element_function<kErf>, 1, "erf(x): the error function of each real element"},
    {"erfc", element_function<kErfc>, 1, "erfc(x): 1 - erf(x), accurate where erf(x) is near 1"},
    {"gamma", element_function<kGamma>, 1, "gamma(x): the gamma function of each real element; gamma(n) is (n-1)!"},
    {"gammaln", element_function<kGammaln>, 1, "gammaln(x): log(abs(gamma(x))), without overflow"},
    {"complex", complex, 1, "complex(a, b): a + b*i, complex even where b is 0; complex(a): a + 0i"},
    {"conj", conj, 1, "conj(x): the complex conjugate of each element"},
    {"angle", angle, 1, "angle(x): the phase of each element, atan2(imag(x), real(x))"},
    {"real", part<false>, 1, "real(x): the real part of each element"},
    {"imag", part<true>, 1, "imag(x): the imaginary part of each element"},
    {"floor", element_function<kFloor>, 1, "floor(x): each element rounded down"},
    {"ceil", element_function<kCeil>, 1, "ceil(x): each element rounded up"},
    {"round", round_to, 1,
     "round(x): each element rounded to the nearest whole, halves away from 0; round(x, n): to n digits after the "
     "point"},
    {"fix", element_function<kFix>, 1, "fix(x): each element rounded toward zero"},
    {"mod", mod, 1, "mod(x, y): the remainder of x / y with the sign of y; mod(x, 0) is x"},
    {"rem", rem, 1, "rem(x, y): the remainder of x / y with the sign of x; rem(x, 0) is NaN"},
};

}  // namespace

// The span refers to a constexpr array with static lifetime, so callers may keep it for as long as
// the program runs.
std::span<const BuiltinEntry> elementary_builtins() { return kEntries; }

}  // namespace mexhost::lang
