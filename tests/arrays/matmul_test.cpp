// matmul: its refusals, the shapes at the edges, and bitwise agreement with
// the reference loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "matrix_product.h"
#include "plugin_call.h"

namespace mexhost::testing {
namespace {

// Runs one test for each way of calling matmul wrongly; the three messages below are shared
// between the cases.
class MatmulRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(MatmulRefusals, RefusesWithItsMessage) {
  std::vector<ArrayPtr> args = GetParam().make_args();
  EXPECT_TRUE(failed_with(call_plugin("matmul", 1, handles(args)), GetParam().message));
}

const char* kCount = "Wrong number of input arguments!";
// Also the answer to a three-dimensional double array, not just to a wrong class or a complex one.
const char* kClass = "Real double matrices are required!";
// An empty 0-by-0 matrix against a scalar gets this message too: 0 columns do not match 1 row, and
// the scalar is not taken as a scaling factor.
const char* kInner = "Inner matrix dimensions must agree!";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Matmul, MatmulRefusals,
    ::testing::Values(
        RefusalCase{"NoArgument", [] { return std::vector<ArrayPtr>{}; }, kCount},
        RefusalCase{"OneArgument", [] { return arg_list(matrix({{1}})); }, kCount},
        RefusalCase{"ThreeArguments", [] { return arg_list(matrix({{1}}), matrix({{1}}), matrix({{1}})); }, kCount},
        RefusalCase{"ComplexFirst", [] { return arg_list(doubles({1, 1}, {1}, {2}), matrix({{1}})); }, kClass},
        RefusalCase{"ComplexSecond", [] { return arg_list(matrix({{1}}), doubles({1, 1}, {1}, {2})); }, kClass},
        RefusalCase{"Single", [] { return arg_list(numeric(mxSINGLE_CLASS, {1, 1}), matrix({{1}})); }, kClass},
        RefusalCase{"Integer", [] { return arg_list(matrix({{1}}), numeric(mxINT32_CLASS, {1, 1})); }, kClass},
        RefusalCase{"Logical", [] { return arg_list(numeric(mxLOGICAL_CLASS, {1, 1}), matrix({{1}})); }, kClass},
        RefusalCase{"Text", [] { return arg_list(text("a"), matrix({{1}})); }, kClass},
        RefusalCase{"Cell", [] { return arg_list(matrix({{1}}), sample_of_class(mxCELL_CLASS)); }, kClass},
        RefusalCase{"ThreeDimensional", [] { return arg_list(doubles({1, 1, 2}, {1, 2}), matrix({{1}, {1}})); }, kClass},
        RefusalCase{"BHasMoreRowsThanAHasColumns", [] { return arg_list(matrix({{1, 2}}), matrix({{1}, {2}, {3}})); },
                    kInner},
        RefusalCase{"BHasFewerRowsThanAHasColumns", [] { return arg_list(matrix({{1, 2, 3}}), matrix({{1}, {2}})); },
                    kInner},
        RefusalCase{"EmptyAgainstScalar", [] { return arg_list(doubles({0, 0}, {}), matrix({{1}})); }, kInner}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

std::vector<double> product_by_reference(const mxArray* a, const mxArray* b) {
  // mB serves as the inner dimension, so the caller must pass matrices that already agree: the
  // columns of a are not looked at here.
  std::size_t mA = mxGetM(a), mB = mxGetM(b), nB = mxGetN(b);
  std::vector<double> c(mA * nB);
  matrix_multiply_reference(mxGetPr(a), mxGetPr(b), c.data(), mA, mB, nB);
  return c;
}

// Bit for bit, except that any NaN equals any NaN: payloads may differ by operand order.
::testing::AssertionResult same_bits(const std::vector<double>& got, const std::vector<double>& want) {
  // Checked first because the loop indexes want by the length of got.
  if (got.size() != want.size()) return ::testing::AssertionFailure() << got.size() << " elements, not " << want.size();
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (std::isnan(got[i]) && std::isnan(want[i])) continue;
    // Comparing bytes tells -0.0 from 0.0, which == would call equal.
    if (std::memcmp(&got[i], &want[i], sizeof(double)) != 0)
      return ::testing::AssertionFailure() << "element " << i << " is " << got[i] << ", not " << want[i];
  }
  return ::testing::AssertionSuccess();
}

// Calls the plug-in and hands over its single result. A failed call is recorded without stopping
// the test and may come back as null, so callers assert on the pointer before they read it.
ArrayPtr product(const mxArray* a, const mxArray* b) {
  CallOutcome out = call_plugin("matmul", 1, {a, b});
  EXPECT_TRUE(succeeded(out));
  if (out.results.size() != 1) return nullptr;
  return std::move(out.results[0]);
}

TEST(Matmul, TwoByThreeTimesThreeByTwo) {
  ArrayPtr a = matrix({{1, 2, 3}, {4, 5, 6}});
  ArrayPtr b = matrix({{7, 8}, {9, 10}, {11, 12}});
  ArrayPtr c = product(a.get(), b.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(dims_of(c.get()), (Dims{2, 2}));
  // Elements are listed column by column: 1*7 + 2*9 + 3*11 = 58 and 4*7 + 5*9 + 6*11 = 139 make
  // the first column, then 64 and 154 the second.
  EXPECT_EQ(real_of(c.get()), (std::vector<double>{58, 139, 64, 154}));
}

TEST(Matmul, OneByOne) {
  ArrayPtr a = matrix({{-3}});
  ArrayPtr b = matrix({{0.5}});
  ArrayPtr c = product(a.get(), b.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(real_of(c.get()), (std::vector<double>{-1.5}));
}

// A 3-by-0 matrix times a 0-by-2 one has six elements, each an empty sum, so the output must be
// zeros although there is no input value to read.
TEST(Matmul, NoInnerTermsGivePositiveZeros) {
  ArrayPtr a = doubles({3, 0}, {});
  ArrayPtr b = doubles({0, 2}, {});
  ArrayPtr c = product(a.get(), b.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(dims_of(c.get()), (Dims{3, 2}));
  // -0.0 == 0.0 holds, so the sign bit has to be tested separately.
  for (double x : real_of(c.get())) EXPECT_TRUE(x == 0.0 && !std::signbit(x));
}

TEST(Matmul, SumsStartFromPositiveZero) {
  // Every product is -0.0; a sum that started from the first product would stay -0.0.
  ArrayPtr a = matrix({{-0.0, -0.0}, {-0.0, -0.0}});
  // All entries are positive, which keeps each product at -0.0. Adding -0.0 to +0.0 gives +0.0,
  // while -0.0 + -0.0 stays -0.0, so the sign of the result shows where the sum began.
  ArrayPtr b = matrix({{1, 2}, {3, 4}});
  ArrayPtr c = product(a.get(), b.get());
  ASSERT_NE(c, nullptr);
  for (double x : real_of(c.get())) EXPECT_TRUE(x == 0.0 && !std::signbit(x));
}

// Shapes whose inner dimensions agree but whose product has no elements, because a has no rows, b
// has no columns, or both.
struct EmptyCase {
  const char* name;
  Dims a, b;
};
std::ostream& operator<<(std::ostream& out, const EmptyCase& e) { return out << e.name; }

class MatmulEmpty : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(MatmulEmpty, HasTheOuterShape) {
  const EmptyCase& e = GetParam();
  // The value count follows from the shape: none for a 0-by-3 matrix, while its 3-by-4 partner
  // still gets twelve ones.
  ArrayPtr a = doubles(e.a, std::vector<double>(e.a[0] * e.a[1], 1.0));
  ArrayPtr b = doubles(e.b, std::vector<double>(e.b[0] * e.b[1], 1.0));
  ArrayPtr c = product(a.get(), b.get());
  ASSERT_NE(c, nullptr);
  // The outer dimensions must survive even without elements: 0-by-3 times 3-by-4 is 0-by-4, not
  // 0-by-0.
  EXPECT_EQ(dims_of(c.get()), (Dims{e.a[0], e.b[1]}));
  EXPECT_EQ(mxGetNumberOfElements(c.get()), 0u);
}

INSTANTIATE_TEST_SUITE_P(Matmul, MatmulEmpty,
                         ::testing::Values(EmptyCase{"ANoRows", {0, 3}, {3, 4}},
                                           EmptyCase{"BNoColumns", {2, 3}, {3, 0}}, EmptyCase{"Both", {0, 3}, {3, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// An m-by-k matrix times a k-by-n one.
struct Shape {
  std::size_t m, k, n;
};
// Serves both as the test's name and in reports, for example 7x5x3, so a shape listed twice in the
// suite would give two tests the same name.
std::string shape_name(const Shape& s) {
  return std::to_string(s.m) + "x" + std::to_string(s.k) + "x" + std::to_string(s.n);
}
std::ostream& operator<<(std::ostream& out, const Shape& s) { return out << shape_name(s); }

class MatmulBitwise : public ::testing::TestWithParam<Shape> {};

// Values of every magnitude and sign, with signed zeros, infinities and NaN
// sprinkled in, so that any change of order or contraction shows.
std::vector<double> random_values(std::size_t count, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-40, 40);
  // Three of the thousand equally likely draws pick a special value, so these turn up mainly in
  // the larger shapes; small ones usually hold ordinary numbers only.
  std::uniform_int_distribution<int> special(0, 999);
  std::vector<double> v(count);
  for (double& x : v) {
    int s = special(rng);
    if (s == 0)
      x = -0.0;
    else if (s == 1)
      x = INFINITY;
    else if (s == 2)
      x = NAN;
    else
      x = std::ldexp(mantissa(rng), exponent(rng));
  }
  return v;
}

TEST_P(MatmulBitwise, AgreesWithTheReferenceLoop) {
  const Shape s = GetParam();
  // The seed depends on the shape alone, so a failing case gets the same inputs on every run:
  // 7x5x3 seeds with 7000021 + 5045 + 3 = 7005069.
  std::mt19937_64 rng(s.m * 1000003 + s.k * 1009 + s.n);
  ArrayPtr a = doubles({s.m, s.k}, random_values(s.m * s.k, rng));
  // Drawn from the same generator after a, so the order of these two lines decides which values
  // each matrix gets.
  ArrayPtr b = doubles({s.k, s.n}, random_values(s.k * s.n, rng));
  ArrayPtr c = product(a.get(), b.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(dims_of(c.get()), (Dims{s.m, s.n}));
  // The reference reads the very arrays the plug-in was given, so a difference can come only from
  // how the two compute, not from their inputs.
  EXPECT_TRUE(same_bits(real_of(c.get()), product_by_reference(a.get(), b.get())));
}

INSTANTIATE_TEST_SUITE_P(Matmul, MatmulBitwise,
                         ::testing::Values(Shape{1, 1, 1}, Shape{1, 300, 1}, Shape{300, 1, 300}, Shape{7, 5, 3},
                                           Shape{16, 8, 16}, Shape{17, 9, 33}, Shape{64, 256, 64}, Shape{129, 257, 65},
                                           Shape{250, 300, 3}, Shape{3, 513, 250}, Shape{301, 263, 199}),
                         [](const auto& info) { return shape_name(info.param); });

}  // namespace
}  // namespace mexhost::testing
