/*
 * Evaluates the operators on array values. Addition and subtraction share one element loop that
 * differs only in a sign, while negation and ranges build their results on their own. Operands are
 * checked and the result's class is chosen before a new array is made, so a refused operation
 * raises RunError without touching its operands.
 */
#include "arithmetic.h"

#include <cmath>

#include "concatenation.h"
#include "errors.h"

namespace mexhost::lang {

namespace {

void check_operand(const Value& v, const char* op) {
  if (!is_numeric_like(mxGetClassID(v.get())))
    throw RunError(std::string("Operator '") + op + "' is not defined for " + class_name_of(v.get()) + " values.");
}

// Two integer classes do not mix; an integer with anything else keeps the integer class.
mxClassID result_class(const Value& a, const Value& b, const char* op) {
  // An int8 with a double gives int8, two int8 stay int8, and int8 with int16 is refused. Char and
  // logical operands fall through to double.
  mxClassID ca = mxGetClassID(a.get()), cb = mxGetClassID(b.get());
  if (is_integer_class(ca) && is_integer_class(cb) && ca != cb)
    throw RunError(std::string("Operator '") + op + "' cannot mix " + class_name_of(a.get()) + " and " +
                   class_name_of(b.get()) + ".");
  if (is_integer_class(ca)) return ca;
  if (is_integer_class(cb)) return cb;
  if (ca == mxSINGLE_CLASS || cb == mxSINGLE_CLASS) return mxSINGLE_CLASS;
  return mxDOUBLE_CLASS;
}

Value combine(const Value& a, const Value& b, long double sign, const char* op) {
  check_operand(a, op);
  check_operand(b, op);
  const mxClassID c = result_class(a, b, op);
  const std::size_t na = mxGetNumberOfElements(a.get()), nb = mxGetNumberOfElements(b.get());
  // The result takes the shape of the side that is not a scalar. A scalar with a 2-by-3 array
  // gives 2-by-3, and a scalar with an empty array gives an empty one, as the loop then runs zero
  // times.
  const Value& shape = na == 1 ? b : a;
  if (na != 1 && nb != 1 && dims_of(a.get()) != dims_of(b.get()))
    throw RunError(std::string("Operator '") + op + "' needs arrays of the same size, or a scalar: " +
                   shape_text(a.get()) + " and " + shape_text(b.get()) + ".");
  Dims dims = dims_of(shape.get());
  ArrayPtr out = make_array(c, dims, mxIsComplex(a.get()) || mxIsComplex(b.get()));
  const std::size_t n = mxGetNumberOfElements(shape.get());
  for (std::size_t i = 0; i < n; ++i) {
    // A scalar side is read at index 0 throughout; the other side advances with i.
    std::size_t ia = na == 1 ? 0 : i, ib = nb == 1 ? 0 : i;
    // Rounding to the operands' precision first keeps double sums exactly as doubles compute them.
    long double re = c == mxDOUBLE_CLASS ? static_cast<long double>(static_cast<double>(real_at(a.get(), ia)) +
                                                                    static_cast<double>(sign * real_at(b.get(), ib)))
                                         : real_at(a.get(), ia) + sign * real_at(b.get(), ib);
    long double im = c == mxDOUBLE_CLASS ? static_cast<long double>(static_cast<double>(imag_at(a.get(), ia)) +
                                                                    static_cast<double>(sign * imag_at(b.get(), ib)))
                                         : imag_at(a.get(), ia) + sign * imag_at(b.get(), ib);
    set_element(out.get(), i, re, im);
  }
  return without_zero_imaginary(share(std::move(out)));
}

}  // namespace

Value add(const Value& a, const Value& b) { return combine(a, b, 1, "+"); }
Value subtract(const Value& a, const Value& b) { return combine(a, b, -1, "-"); }

Value negate(const Value& a) {
  check_operand(a, "-");
  // Passing the operand twice applies the same class rules to a single value: integers and single
  // keep their class, char and logical become double.
  const mxClassID c = result_class(a, a, "-");
  Dims dims = dims_of(a.get());
  ArrayPtr out = make_array(c, dims, mxIsComplex(a.get()));
  const std::size_t n = mxGetNumberOfElements(a.get());
  for (std::size_t i = 0; i < n; ++i) set_element(out.get(), i, -real_at(a.get(), i), -imag_at(a.get(), i));
  return share(std::move(out));
}

Value unary_plus(const Value& a) {
  check_operand(a, "+");
  mxClassID c = mxGetClassID(a.get());
  // Classes other than char and logical need no conversion, so the operand itself is returned
  // rather than a copy.
  return c == mxCHAR_CLASS || c == mxLOGICAL_CLASS ? converted(a, mxDOUBLE_CLASS) : a;
}

Value range(const Value& first, const Value* step, const Value& last) {
  std::vector<Value> parts = {first, last};
  // The step joins the parts only when given, so it also has a say in the result's class; an
  // omitted step counts as 1.
  if (step != nullptr) parts.push_back(*step);
  for (const Value& p : parts) check_operand(p, ":");
  const mxClassID c = combined_class(parts);
  const double a = real_scalar_of(first.get(), "The start of a range");
  const double s = step ? real_scalar_of(step->get(), "The step of a range") : 1.0;
  const double b = real_scalar_of(last.get(), "The end of a range");
  if (std::isnan(a) || std::isnan(s) || std::isnan(b)) throw RunError("A range cannot start, step or end at NaN.");
  // A zero step makes this infinite or NaN, which the test of s below keeps from being used. For
  // 5:1 the span is -4, so count stays 0 and the result is 1-by-0.
  double span = (b - a) / s;
  std::size_t count = 0;
  if (s != 0 && span >= 0) {
    // A small tolerance lets 0:0.1:1 reach 1 despite rounding in the division.
    double steps = std::floor(span * (1 + 1e-12) + 1e-10);
    // Must come before the cast to size_t, which is undefined for an infinite or too large value.
    if (!std::isfinite(steps) || steps >= 1e9) throw RunError("A range of that many elements is too large.");
    count = static_cast<std::size_t>(steps) + 1;
  }
  const std::size_t dims[2] = {1, count};
  ArrayPtr out = make_array(c, dims);
  // Each element is computed from the start instead of by repeated adding, so rounding errors do
  // not build up along the range.
  for (std::size_t k = 0; k < count; ++k) set_element(out.get(), k, a + static_cast<double>(k) * s);
  return share(std::move(out));
}

}  // namespace mexhost::lang
