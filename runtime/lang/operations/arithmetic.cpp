/*
 * Computes the operators on arrays: arithmetic, comparisons, logic, signs, transposing and ranges,
 * along with the tests that turn a value into true or false. A binary operator has its operand
 * classes checked, then goes to the comparison, logic, sparse or general arithmetic path. The
 * full-array paths first work out the broadcast dimensions, then let one shared walker pair each
 * result element with an element of either operand. Results go into new arrays that are shared
 * once filled, and the operands are not written to. Operands that do not fit raise RunError.
 */
#include "arithmetic.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <optional>

#include "concatenation.h"
#include "errors.h"
#include "sparse_arithmetic.h"
#include "sparse_values.h"

namespace mexhost::lang {

namespace {

using Complex = std::complex<double>;

std::string op_text(Op op) { return std::string("Operator '") + op_symbol(op) + "'"; }

bool is_comparison(Op op) {
  return op == Op::equal || op == Op::not_equal || op == Op::less || op == Op::less_equal || op == Op::greater ||
         op == Op::greater_equal;
}
bool is_logic(Op op) { return op == Op::elementwise_and || op == Op::elementwise_or; }

void check_operand(const Value& v, Op op) {
  if (!is_numeric_like(mxGetClassID(v.get())))
    throw RunError(op_text(op) + " is not defined for " + class_name_of(v.get()) + " values.");
}

// The result's dimensions: each the same on both sides, or 1 on one of them.
Dims broadcast_dims(const mxArray* a, const mxArray* b, Op op) {
  Dims da = dims_of(a), db = dims_of(b);
  const std::size_t rank = std::max(da.size(), db.size());
  // Missing trailing dimensions count as 1, so a matrix can pair with a three-dimensional array.
  da.resize(rank, 1);
  db.resize(rank, 1);
  Dims out(rank);
  for (std::size_t k = 0; k < rank; ++k) {
    // 3x1 with 1x4 passes and gives 3x4; 3x1 with 2x1 fails. An empty dimension pairs with 0 or 1
    // only, and the result is then empty.
    if (da[k] != db[k] && da[k] != 1 && db[k] != 1)
      throw RunError(op_text(op) + " needs arrays of the same size, or a scalar: " + shape_text(a) + " and " +
                     shape_text(b) + ".");
    out[k] = da[k] == 1 ? db[k] : da[k];
  }
  return out;
}

// Walks the result's elements with the element each operand pairs with.
class Pairing {
 public:
  Pairing(const mxArray* a, const mxArray* b, const Dims& out) : out_(out) {
    const std::size_t na = mxGetNumberOfElements(a), nb = mxGetNumberOfElements(b);
    total_ = 1;
    for (std::size_t d : out) total_ *= d;
    // An operand's dimension is the result's or 1, so in a non-empty result an equal element count
    // means an equal shape, and one linear index serves both.
    simple_ = (na == total_ || na == 1) && (nb == total_ || nb == 1);
    // A step of 0 keeps a scalar operand at its only element.
    a_step_ = na == 1 ? 0 : 1;
    b_step_ = nb == 1 ? 0 : 1;
    if (simple_) return;
    strides_a_ = strides(dims_of(a));
    strides_b_ = strides(dims_of(b));
  }

  std::size_t total() const { return total_; }
  // Each operand the result's size or a scalar.
  bool simple() const { return simple_; }

  template <typename Visit>
  void for_each(Visit visit) const {
    InterruptPoll poll;
    if (simple_) {
      for (std::size_t i = 0; i < total_; ++i) {
        visit(i, i * a_step_, i * b_step_);
        poll.tick();
      }
      return;
    }
    // Works like an odometer, first dimension fastest, and needs no division per element. For 3x1
    // with 1x2 the strides are {1,0} and {0,1}: the pairs run (0,0), (1,0), (2,0), then the first
    // digit rolls over and (0,1) follows.
    std::vector<std::size_t> at(out_.size(), 0);
    std::size_t ia = 0, ib = 0;
    for (std::size_t i = 0; i < total_; ++i) {
      visit(i, ia, ib);
      poll.tick();
      for (std::size_t k = 0; k < out_.size(); ++k) {
        ia += strides_a_[k];
        ib += strides_b_[k];
        if (++at[k] < out_[k]) break;
        // Undoes the whole run along this dimension before the next one is stepped.
        ia -= strides_a_[k] * out_[k];
        ib -= strides_b_[k] * out_[k];
        at[k] = 0;
      }
    }
  }

 private:
  // The stride of each result dimension in an operand: 0 where it has 1.
  std::vector<std::size_t> strides(Dims d) const {
    d.resize(out_.size(), 1);
    std::vector<std::size_t> s(out_.size());
    std::size_t stride = 1;
    for (std::size_t k = 0; k < out_.size(); ++k) {
      // With stride 0 the operand stays in place while the result moves along that dimension. The
      // running stride still grows by the operand's own size, not the result's.
      s[k] = d[k] == 1 ? 0 : stride;
      stride *= d[k];
    }
    return s;
  }

  Dims out_;
  std::size_t total_ = 0;
  bool simple_ = false;
  std::size_t a_step_ = 0, b_step_ = 0;
  std::vector<std::size_t> strides_a_, strides_b_;
};

template <class T>
T arithmetic_op(Op op, T x, T y) {
  switch (op) {
    case Op::add: return x + y;
    case Op::subtract: return x - y;
    case Op::times: return x * y;
    case Op::divide: return x / y;
    case Op::left_divide: return y / x;
    case Op::power: return std::pow(x, y);
    default: return 0;
  }
}

Complex complex_op(Op op, Complex x, Complex y) {
  switch (op) {
    case Op::add: return x + y;
    case Op::subtract: return x - y;
    case Op::times: return x * y;
    case Op::divide: return x / y;
    case Op::left_divide: return y / x;
    case Op::power:
      // Infinite and NaN exponents fail this test and go to std::pow; the bound of 64 also keeps
      // the cast to long in range.
      if (y.imag() == 0 && y.real() == std::floor(y.real()) && std::fabs(y.real()) <= 64) {
        // Whole powers by repeated products, exact where the reals are.
        Complex r = 1, base = y.real() < 0 ? Complex(1) / x : x;
        // Squares base once per bit of the exponent and multiplies in the bits that are set. For i
        // to the power 2, base becomes -1 after one squaring and r ends as exactly -1. Exponent 0
        // skips the loop and gives 1, also for x = 0.
        for (auto n = static_cast<long>(std::fabs(y.real())); n > 0; n >>= 1, base *= base)
          if (n & 1) r *= base;
        return r;
      }
      return std::pow(x, y);
    default: return 0;
  }
}

// With a NaN on either side only not_equal holds.
bool compare(Op op, long double x, long double y) {
  switch (op) {
    case Op::equal: return x == y;
    case Op::not_equal: return x != y;
    case Op::less: return x < y;
    case Op::less_equal: return x <= y;
    case Op::greater: return x > y;
    case Op::greater_equal: return x >= y;
    default: return false;
  }
}

bool truth_at(const mxArray* a, std::size_t i) {
  long double v = real_at(a, i);
  if (std::isnan(v)) throw RunError("NaN cannot be used as true or false.");
  return v != 0 || imag_at(a, i) != 0;
}

// Element i as a double, without the per-element class switch for doubles.
class DoubleReader {
 public:
  explicit DoubleReader(const mxArray* a)
      : a_(a), data_(mxGetClassID(a) == mxDOUBLE_CLASS && !mxIsSparse(a) ? mxGetPr(a) : nullptr) {}
  double operator()(std::size_t i) const { return data_ != nullptr ? data_[i] : static_cast<double>(real_at(a_, i)); }

 private:
  const mxArray* a_;
  const double* data_;
};

// Full real doubles, straight from their data.
bool plain_doubles(const mxArray* a) { return mxGetClassID(a) == mxDOUBLE_CLASS && !mxIsComplex(a) && !mxIsSparse(a); }

// out = f(x, y) over n elements, an operand of one element paired with each;
// a loop of its own for each shape, which the compiler can vectorise.
template <class F>
void over_doubles(F f, const double* x, bool x_scalar, const double* y, bool y_scalar, double* out, std::size_t n) {
  constexpr std::size_t kChunk = 1 << 16;  // elements between two looks for an interrupt
  // Looking for an interrupt between chunks keeps the check out of the inner loops, where it would
  // get in the way of vectorising.
  for (std::size_t start = 0; start < n; start += kChunk) {
    const std::size_t end = std::min(n, start + kChunk);
    // Two scalars also land in this branch, which is why y is tested again inside it.
    if (x_scalar)
      for (std::size_t i = start; i < end; ++i) out[i] = f(x[0], y[y_scalar ? 0 : i]);
    else if (y_scalar)
      for (std::size_t i = start; i < end; ++i) out[i] = f(x[i], y[0]);
    else
      for (std::size_t i = start; i < end; ++i) out[i] = f(x[i], y[i]);
    stop_if_interrupted();
  }
}

// + - .* ./ .\ of full real doubles; false for any other operator.
bool double_arithmetic(Op op, const mxArray* a, const mxArray* b, mxArray* out, std::size_t n) {
  // Needs operands that pass plain_doubles and are each a scalar or of n elements. On false
  // nothing has been written to out, so the caller can still fill it another way; elementwise
  // power takes that route.
  const double* x = mxGetPr(a);
  const double* y = mxGetPr(b);
  const bool x_scalar = mxGetNumberOfElements(a) == 1, y_scalar = mxGetNumberOfElements(b) == 1;
  double* r = mxGetPr(out);
  const auto run = [&](auto f) {
    over_doubles(f, x, x_scalar, y, y_scalar, r, n);
    return true;
  };
  switch (op) {
    case Op::add: return run([](double p, double q) { return p + q; });
    case Op::subtract: return run([](double p, double q) { return p - q; });
    case Op::times: return run([](double p, double q) { return p * q; });
    case Op::divide: return run([](double p, double q) { return p / q; });
    case Op::left_divide: return run([](double p, double q) { return q / p; });
    default: return false;
  }
}

// A negative base with a fractional exponent gives a complex power.
bool power_needs_complex(const mxArray* a, const mxArray* b, const Pairing& pairs) {
  bool needed = false;
  DoubleReader x(a), y(b);
  pairs.for_each([&](std::size_t, std::size_t ia, std::size_t ib) {
    // -8 to the power 1/3 needs a complex result, -8 to the power 2 does not. The finite test
    // matters for NaN, which differs from its own floor. One such pair makes the whole result
    // complex.
    if (x(ia) < 0 && y(ib) != std::floor(y(ib)) && std::isfinite(y(ib))) needed = true;
  });
  return needed;
}

Value arithmetic(Op op, const Value& a, const Value& b) {
  const mxClassID c = arithmetic_class(a, b, op);
  const Dims dims = broadcast_dims(a.get(), b.get(), op);
  const Pairing pairs(a.get(), b.get(), dims);
  const mxArray* pa = a.get();
  const mxArray* pb = b.get();
  const bool floating = c == mxDOUBLE_CLASS || c == mxSINGLE_CLASS;
  bool complex = mxIsComplex(pa) || mxIsComplex(pb);
  // Checked before the result is allocated, and it makes every complex result below double or
  // single.
  if (complex && !floating) throw RunError(op_text(op) + " is not defined for complex integers.");
  if (!complex && op == Op::power && floating) complex = power_needs_complex(pa, pb, pairs);
  ArrayPtr out = make_array(c, dims, complex);
  mxArray* po = out.get();
  if (complex) {
    // Both operands are read as complex even if just one is, with real_at and imag_at hiding the
    // difference.
    pairs.for_each([&](std::size_t i, std::size_t ia, std::size_t ib) {
      Complex x(static_cast<double>(real_at(pa, ia)), static_cast<double>(imag_at(pa, ia)));
      Complex y(static_cast<double>(real_at(pb, ib)), static_cast<double>(imag_at(pb, ib)));
      Complex r = complex_op(op, x, y);
      set_element(po, i, r.real(), r.imag());
    });
    return without_zero_imaginary(share(std::move(out)));
  }
  // The order matters: the class and shape tests guard double_arithmetic, which reads raw data
  // pointers.
  if (c == mxDOUBLE_CLASS && pairs.simple() && plain_doubles(pa) && plain_doubles(pb) &&
      double_arithmetic(op, pa, pb, po, pairs.total()))
    return share(std::move(out));
  // Takes what the fast path leaves: real powers, broadcasts such as 3x1 with 1x4, and char,
  // logical or sparse operands.
  if (c == mxDOUBLE_CLASS) {
    DoubleReader x(pa), y(pb);
    double* data = mxGetPr(po);
    pairs.for_each(
        [&](std::size_t i, std::size_t ia, std::size_t ib) { data[i] = arithmetic_op<double>(op, x(ia), y(ib)); });
  } else if (c == mxSINGLE_CLASS) {
    // Single operations computed in double and rounded once give the single result.
    DoubleReader x(pa), y(pb);
    float* data = static_cast<float*>(mxGetData(po));
    pairs.for_each([&](std::size_t i, std::size_t ia, std::size_t ib) {
      // Operands are brought to single before the operation, so a double 0.1 added to a single
      // counts as the single nearest to 0.1.
      data[i] = static_cast<float>(arithmetic_op<double>(op, static_cast<float>(x(ia)), static_cast<float>(y(ib))));
    });
  } else {
    pairs.for_each([&](std::size_t i, std::size_t ia, std::size_t ib) {
      // Integers are computed in floating point, so set_element gets the true result and not a
      // wrapped one: int8 100 + 100 arrives as 200, and a division by zero does not trap.
      set_element(po, i, arithmetic_op<long double>(op, real_at(pa, ia), real_at(pb, ib)));
    });
  }
  return share(std::move(out));
}

Value comparison(Op op, const Value& a, const Value& b) {
  const Dims dims = broadcast_dims(a.get(), b.get(), op);
  const Pairing pairs(a.get(), b.get(), dims);
  ArrayPtr out = make_array(mxLOGICAL_CLASS, dims);
  mxLogical* data = logical_data(out.get());
  const mxArray* pa = a.get();
  const mxArray* pb = b.get();
  // Imaginary parts count for equality alone: 1+2i and 1+3i are unequal, while the ordering
  // operators compare real parts. No common class is sought, so int8 and int16 can be compared
  // although they cannot be added.
  const bool with_imaginary = (op == Op::equal || op == Op::not_equal) && (mxIsComplex(pa) || mxIsComplex(pb));
  pairs.for_each([&](std::size_t i, std::size_t ia, std::size_t ib) {
    bool r = compare(op, real_at(pa, ia), real_at(pb, ib));
    if (with_imaginary) {
      const bool same_imag = imag_at(pa, ia) == imag_at(pb, ib);
      r = op == Op::equal ? r && same_imag : r || !same_imag;
    }
    data[i] = r;
  });
  return share(std::move(out));
}

Value logic(Op op, const Value& a, const Value& b) {
  const Dims dims = broadcast_dims(a.get(), b.get(), op);
  const Pairing pairs(a.get(), b.get(), dims);
  ArrayPtr out = make_array(mxLOGICAL_CLASS, dims);
  mxLogical* data = logical_data(out.get());
  pairs.for_each([&](std::size_t i, std::size_t ia, std::size_t ib) {
    // Both sides are read before they are combined, so a NaN raises the error even where the other
    // side would settle the answer.
    const bool x = truth_at(a.get(), ia), y = truth_at(b.get(), ib);
    data[i] = op == Op::elementwise_and ? x && y : x || y;
  });
  return share(std::move(out));
}

}  // namespace

// An integer class wins over single, and single over double: int8 with single gives int8, char
// with logical gives double. Two different integer classes are refused. The operator is used only
// for the message.
mxClassID arithmetic_class(const Value& a, const Value& b, Op op) {
  const mxClassID ca = mxGetClassID(a.get()), cb = mxGetClassID(b.get());
  if (is_integer_class(ca) && is_integer_class(cb) && ca != cb)
    throw RunError(op_text(op) + " cannot mix " + class_name_of(a.get()) + " and " + class_name_of(b.get()) + ".");
  if (is_integer_class(ca)) return ca;
  if (is_integer_class(cb)) return cb;
  if (ca == mxSINGLE_CLASS || cb == mxSINGLE_CLASS) return mxSINGLE_CLASS;
  return mxDOUBLE_CLASS;
}

Value elementwise(Op op, const Value& a, const Value& b) {
  check_operand(a, op);
  check_operand(b, op);
  // Comparisons and logic are settled before the sparse attempt, so sparse operands there take the
  // general element walk.
  if (is_comparison(op)) return comparison(op, a, b);
  if (is_logic(op)) return logic(op, a, b);
  // An empty optional means the sparse code leaves this pair to the general path.
  if (std::optional<Value> kept_sparse = sparse_elementwise(op, a, b)) return *kept_sparse;
  return arithmetic(op, a, b);
}

Value map_pairs(const Value& a, const Value& b, const char* name, long double (*f)(long double, long double)) {
  for (const Value& v : {a, b}) {
    if (!is_numeric_like(mxGetClassID(v.get())) || mxIsComplex(v.get()))
      throw RunError(std::string(name) + " takes real numbers; this is a " +
                     (mxIsComplex(v.get()) ? "complex" : class_name_of(v.get())) + " value.");
  }
  const mxClassID c = arithmetic_class(a, b, Op::add);
  const Dims dims = broadcast_dims(a.get(), b.get(), Op::add);
  const Pairing pairs(a.get(), b.get(), dims);
  ArrayPtr out = make_array(c, dims);
  mxArray* po = out.get();
  pairs.for_each([&](std::size_t i, std::size_t ia, std::size_t ib) {
    long double x = real_at(a.get(), ia), y = real_at(b.get(), ib);
    // Hands f its arguments at the precision of the result's class. For an integer result they
    // stay as read, so int8 3 with double 2.5 reaches f as 3 and 2.5, and only the answer is
    // stored as int8.
    if (c == mxSINGLE_CLASS) {
      x = static_cast<float>(x);
      y = static_cast<float>(y);
    } else if (c == mxDOUBLE_CLASS) {
      x = static_cast<double>(x);
      y = static_cast<double>(y);
    }
    set_element(po, i, f(x, y));
  });
  return share(std::move(out));
}

Value prefix(Op op, const Value& a) {
  check_operand(a, op);
  const mxArray* p = a.get();
  // Multiplying by -1 reuses the sparse code. The dereference relies on sparse_elementwise giving
  // a value for a sparse array times a scalar.
  if (op == Op::negate && mxIsSparse(p)) return *sparse_elementwise(Op::times, a, double_scalar(-1));
  const mxClassID c = mxGetClassID(p);
  const Dims dims = dims_of(p);
  const std::size_t n = mxGetNumberOfElements(p);
  if (op == Op::logical_not) {
    ArrayPtr out = make_array(mxLOGICAL_CLASS, dims);
    mxLogical* data = logical_data(out.get());
    for (std::size_t i = 0; i < n; ++i) data[i] = !truth_at(p, i);
    return share(std::move(out));
  }
  // Other classes come back as the same value, with no new array.
  if (op == Op::unary_plus) return c == mxCHAR_CLASS || c == mxLOGICAL_CLASS ? converted(a, mxDOUBLE_CLASS) : a;
  // Char and logical cannot hold negative numbers, so -'a' is the double -97 and -true is -1.
  const mxClassID result = c == mxCHAR_CLASS || c == mxLOGICAL_CLASS ? mxDOUBLE_CLASS : c;
  ArrayPtr out = make_array(result, dims, mxIsComplex(p));
  for (std::size_t i = 0; i < n; ++i) set_element(out.get(), i, -real_at(p, i), -imag_at(p, i));
  return share(std::move(out));
}

Value transpose(const Value& a, bool conjugate) {
  const mxArray* p = a.get();
  if (mxIsSparse(p)) return sparse_transpose(a, conjugate);
  if (mxGetNumberOfDimensions_730(p) > 2)
    throw RunError("Transposing needs two dimensions; this is " + shape_text(p) + ".");
  const std::size_t m = mxGetM(p), n = mxGetN(p);
  const std::size_t dims[2] = {n, m};
  ArrayPtr out = make_like(p, dims, mxIsComplex(p));
  InterruptPoll poll;
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = 0; i < m; ++i) {
      // Storage goes by column. In a 2x3 array, row 0 column 1 sits at 0 + 1*2 = 2 and moves to 1
      // + 0*3 = 1 in the 3x2 result.
      copy_element(p, i + j * m, out.get(), j + i * n);
      poll.tick();
    }
  // Conjugation is a second pass over the finished copy, and real arrays skip it.
  if (conjugate && mxIsComplex(p)) {
    const std::size_t count = m * n;
    for (std::size_t i = 0; i < count; ++i) set_element(out.get(), i, real_at(out.get(), i), -imag_at(out.get(), i));
  }
  return share(std::move(out));
}

// Works out class, count and end values without creating the elements, which RangeLayout::element
// computes one by one. step may be null and then counts as 1.
RangeLayout range_layout(const Value& first, const Value* step, const Value& last) {
  std::vector<Value> parts = {first, last};
  if (step != nullptr) parts.push_back(*step);
  for (const Value& p : parts) check_operand(p, Op::add);
  RangeLayout r;
  r.class_id = combined_class(parts);
  r.first = real_scalar_of(first.get(), "The start of a range");
  r.step = step ? real_scalar_of(step->get(), "The step of a range") : 1.0;
  const double b = real_scalar_of(last.get(), "The end of a range");
  const double a = r.first, d = r.step;
  if (std::isnan(a) || std::isnan(d) || std::isnan(b)) throw RunError("A range cannot start, step or end at NaN.");
  r.last = b;
  const bool away = d == 0 || (d > 0 && b < a) || (d < 0 && b > a);
  // 5:1 or a zero step leaves here with count as RangeLayout starts it. Coming before the infinity
  // checks, this lets 1:-Inf through instead of calling it too large.
  if (away) return r;
  // An infinite step reaches only the start. It needs its own answer, since 0 steps times infinity
  // would be NaN further down.
  if (std::isinf(d)) {
    r.count = 1;
    return r;
  }
  if (std::isinf(a) || std::isinf(b)) throw RunError("A range of that many elements is too large.");
  // The end counts as reached when the last step falls short of it, or
  // passes it, by less than this: 2e-11 of the ends' magnitude (so that
  // 10:-1:9.0000000001 ends at its end while 0:1:2.9999999999 stops at 2),
  // but never more than a billionth of the step, nor less than rounding.
  const double magnitude = std::max(std::fabs(a), std::fabs(b));
  const double tolerance = std::max(2 * std::numeric_limits<double>::epsilon() * magnitude,
                                    std::min(2e-11 * magnitude, 1e-9 * std::fabs(d)));
  double steps = std::round((b - a) / d);
  // Written as a negation so that an infinite or NaN count is refused too, such as when b - a
  // overflows.
  if (!(steps < 0x1p53)) throw RunError("A range of that many elements is too large.");
  // Rounding can overshoot the end by at most half a step, so one step back is enough. For 0:2:5,
  // 2.5 rounds to 3, 6 passes 5 by more than the tolerance, and 2 steps remain: 0, 2, 4.
  if ((d > 0 ? 1 : -1) * (a + steps * d - b) > tolerance) steps -= 1;
  r.count = static_cast<std::size_t>(steps) + 1;
  r.last = a + steps * d;
  // Takes over the written end exactly when it was reached within the tolerance.
  if (std::fabs(r.last - b) <= tolerance) r.last = b;
  return r;
}

// Laid out from both ends, so that the range is symmetric about its middle.
double RangeLayout::element(std::size_t k) const {
  // Needs count of at least 1, as 0 would wrap around. In 0:0.1:1, n is 10: elements 0 to 4 are
  // counted up from 0, element 5 is the mean 0.5, and 6 to 10 are counted back from 1, so the last
  // is exactly 1.
  const std::size_t n = count - 1;
  if (2 * k == n) return n == 0 ? first : (first + last) / 2;
  if (2 * k < n) return first + static_cast<double>(k) * step;
  return last - static_cast<double>(n - k) * step;
}

Value range(const Value& first, const Value* step, const Value& last) {
  const RangeLayout r = range_layout(first, step, last);
  // Refused before the array is allocated; the limit in range_layout is far higher because a
  // layout holds no elements.
  if (r.count >= 1000000000) throw RunError("A range of that many elements is too large.");
  const std::size_t dims[2] = {1, r.count};
  ArrayPtr out = make_array(r.class_id, dims);
  InterruptPoll poll;
  for (std::size_t k = 0; k < r.count; ++k) {
    set_element(out.get(), k, r.element(k));
    poll.tick();
  }
  return share(std::move(out));
}

bool holds(const Value& a) {
  const mxArray* p = a.get();
  const mxClassID c = mxGetClassID(p);
  if (!is_numeric_like(c)) throw RunError(std::string("A ") + class_name_of(p) + " value cannot be true or false.");
  const std::size_t n = mxGetNumberOfElements(p);
  // An empty array counts as false.
  if (n == 0) return false;
  for (std::size_t i = 0; i < n; ++i) {
    long double v = real_at(p, i);
    if (std::isnan(v)) throw RunError("NaN cannot be used as true or false.");
    // The first zero decides, so [0 NaN] is false while [1 NaN] raises the error above.
    if (v == 0) return false;
  }
  return true;
}

bool scalar_truth(const Value& a, Op op) {
  const mxArray* p = a.get();
  // An empty array is refused here, not taken as false as in holds().
  if (!is_numeric_like(mxGetClassID(p)) || mxGetNumberOfElements(p) != 1)
    throw RunError(op_text(op) + " needs operands that are logical scalars; this one is " + shape_text(p) + " " +
                   class_name_of(p) + ".");
  return truth_at(p, 0);
}

}  // namespace mexhost::lang
