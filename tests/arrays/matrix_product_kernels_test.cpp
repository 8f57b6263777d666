// The fast matrix product, every instruction set this CPU runs, against the
// reference loop bit for bit; and the built plug-in free of fused
// multiply-add instructions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "instruction_set_printing.h"
#include "matrix_product.h"

namespace {

struct Shape {
  std::size_t m, k, n;
};

// Equal bit for bit, except that any NaN equals any NaN: the payload a NaN
// carries may depend on which operand it came from.
bool same_values(const std::vector<double>& x, const std::vector<double>& y, std::string* where) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::isnan(x[i]) && std::isnan(y[i])) continue;
    std::uint64_t xb, yb;
    std::memcpy(&xb, &x[i], sizeof xb);
    std::memcpy(&yb, &y[i], sizeof yb);
    if (xb != yb) {
      *where = "element " + std::to_string(i) + ": " + std::to_string(x[i]) + " vs " + std::to_string(y[i]);
      return false;
    }
  }
  return true;
}

// Values whose products and sums round at every step, with signed zeros,
// infinities, NaNs and subnormals mixed in when asked.
std::vector<double> random_values(std::size_t count, std::mt19937_64& random, bool specials) {
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::uniform_int_distribution<int> pick(0, 63);
  std::vector<double> values(count);
  for (double& v : values) {
    v = uniform(random) * std::ldexp(1.0, pick(random) % 9 - 4);
    if (!specials) continue;
    switch (pick(random)) {
      case 0: v = -0.0; break;
      case 1: v = 0.0; break;
      case 2: v = std::numeric_limits<double>::infinity(); break;
      case 3: v = std::numeric_limits<double>::quiet_NaN(); break;
      case 4: v = std::numeric_limits<double>::denorm_min() * 3; break;
      default: break;
    }
  }
  return values;
}

class EveryKernel : public ::testing::TestWithParam<InstructionSet> {
 protected:
  // Runs the kernel and the reference on fresh outputs filled with a value
  // neither writes, so an element left unwritten shows.
  void expect_matches_reference(const std::vector<double>& a, const std::vector<double>& b, Shape s) {
    std::vector<double> fast(s.m * s.n, 12345.0), reference(s.m * s.n, -12345.0);
    matrix_product_kernel(GetParam())(a.data(), b.data(), fast.data(), s.m, s.k, s.n);
    matrix_multiply_reference(a.data(), b.data(), reference.data(), s.m, s.k, s.n);
    std::string where;
    EXPECT_TRUE(same_values(fast, reference, &where))
        << s.m << "x" << s.k << " times " << s.k << "x" << s.n << ", first difference at " << where;
  }
};

TEST_P(EveryKernel, MatchesTheReferenceBitForBitOnRandomShapes) {
  std::mt19937_64 random(7);
  // Shapes around every tile and block size in use (tiles of 4, 8 and 16
  // rows by 6 or 8 columns and their edges; depth blocks of 256; row blocks
  // of 96 and 144 at that depth, of 408 and more at a depth of 60; column
  // blocks evened out from 510 or 512; A and B read in place, unpacked, when
  // whole tiles cover A's rows and a depth block of A is at most 8192
  // doubles, also over several depth blocks and with edge columns), plus
  // random ones up to a few hundred.
  std::vector<Shape> shapes = {{1, 1, 1},     {3, 5, 7},     {8, 1, 6},     {16, 8, 8},     {17, 9, 13},   {95, 255, 5},
                               {96, 256, 6},  {97, 257, 7},  {143, 300, 9}, {145, 513, 17}, {290, 100, 3}, {1, 600, 1},
                               {2, 3, 400},   {300, 2, 301}, {500, 60, 10}, {5, 300, 1100}, {7, 20, 1030}, {64, 64, 64},
                               {32, 600, 10}, {48, 100, 20}, {16, 513, 7},  {128, 64, 9}};
  std::uniform_int_distribution<std::size_t> size(1, 300);
  for (int i = 0; i < 8; ++i) shapes.push_back({size(random), size(random), size(random)});
  for (const Shape& s : shapes)
    expect_matches_reference(random_values(s.m * s.k, random, false), random_values(s.k * s.n, random, false), s);
}

TEST_P(EveryKernel, MatchesTheReferenceWithSignedZerosInfinitiesNansAndSubnormals) {
  std::mt19937_64 random(11);
  // The last shape is read in place, unpacked, by every set.
  for (const Shape& s : {Shape{13, 37, 11}, Shape{40, 260, 14}, Shape{16, 40, 9}})
    expect_matches_reference(random_values(s.m * s.k, random, true), random_values(s.k * s.n, random, true), s);
}

TEST_P(EveryKernel, SumsStartFromPositiveZero) {
  // Every product is -0.0: sums started from the first product would stay
  // -0.0, sums started from +0.0 give +0.0.
  const Shape s{19, 300, 7};
  std::vector<double> a(s.m * s.k, -0.0), b(s.k * s.n, 1.0);
  expect_matches_reference(a, b, s);
  std::vector<double> c(s.m * s.n, 1.0);
  matrix_product_kernel(GetParam())(a.data(), b.data(), c.data(), s.m, s.k, s.n);
  EXPECT_FALSE(std::signbit(c[0]));
}

TEST_P(EveryKernel, WritesPositiveZeroWhenTheInnerDimensionIsZero) {
  std::vector<double> c(5 * 3, -7.0);
  matrix_product_kernel(GetParam())(nullptr, nullptr, c.data(), 5, 0, 3);
  for (double v : c) {
    EXPECT_EQ(v, 0.0);
    EXPECT_FALSE(std::signbit(v));
  }
}

TEST_P(EveryKernel, LeavesAnEmptyResultAlone) {
  std::vector<double> b(4 * 3, 1.0), guard(1, 9.0);
  matrix_product_kernel(GetParam())(nullptr, b.data(), guard.data(), 0, 4, 3);
  std::vector<double> a(3 * 4, 1.0);
  matrix_product_kernel(GetParam())(a.data(), nullptr, guard.data(), 3, 4, 0);
  EXPECT_EQ(guard[0], 9.0);
}

TEST_P(EveryKernel, ReadsOnlyTheFirstKColumnsOfA) {
  // a holds more columns than the inner dimension; only the first k count.
  const Shape s{10, 4, 9};
  std::mt19937_64 random(3);
  std::vector<double> a = random_values(s.m * (s.k + 3), random, false);
  std::vector<double> b = random_values(s.k * s.n, random, false);
  std::vector<double> fast(s.m * s.n), reference(s.m * s.n);
  matrix_product_kernel(GetParam())(a.data(), b.data(), fast.data(), s.m, s.k, s.n);
  matrix_multiply_reference(a.data(), b.data(), reference.data(), s.m, s.k, s.n);
  std::string where;
  EXPECT_TRUE(same_values(fast, reference, &where)) << where;
}

INSTANTIATE_TEST_SUITE_P(EveryInstructionSetOfThisCpu, EveryKernel, ::testing::ValuesIn(available_instruction_sets()),
                         [](const ::testing::TestParamInfo<InstructionSet>& info) {
                           return std::string(instruction_set_name(info.param));
                         });

TEST(MatrixProduct, DispatchesToAKernelThatMatchesTheReference) {
  std::mt19937_64 random(5);
  const Shape s{37, 45, 29};
  std::vector<double> a = random_values(s.m * s.k, random, false), b = random_values(s.k * s.n, random, false);
  std::vector<double> fast(s.m * s.n), reference(s.m * s.n);
  matrix_multiply(a.data(), b.data(), fast.data(), s.m, s.k, s.n);
  matrix_multiply_reference(a.data(), b.data(), reference.data(), s.m, s.k, s.n);
  std::string where;
  EXPECT_TRUE(same_values(fast, reference, &where)) << where;
}

TEST(MatrixProduct, ProductsOnSeveralThreadsAtOnceEachMatchTheReference) {
  // One packing space is kept for the process; a thread that finds it taken
  // must work in a space of its own, not in the one another thread packs.
  const Shape s{200, 300, 100};
  std::vector<std::string> failures(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < failures.size(); ++t)
    threads.emplace_back([&, t] {
      std::mt19937_64 random(t);
      for (int round = 0; round < 20 && failures[t].empty(); ++round) {
        std::vector<double> a = random_values(s.m * s.k, random, false), b = random_values(s.k * s.n, random, false);
        std::vector<double> fast(s.m * s.n), reference(s.m * s.n);
        matrix_multiply(a.data(), b.data(), fast.data(), s.m, s.k, s.n);
        matrix_multiply_reference(a.data(), b.data(), reference.data(), s.m, s.k, s.n);
        if (!same_values(fast, reference, &failures[t]))
          failures[t] = "round " + std::to_string(round) + ", " + failures[t];
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
}

// The whole disassembly of a file, as text.
std::string disassembly_of(const std::string& file) {
  std::string quoted = "'";
  for (char ch : file) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  quoted += "'";
  const std::string command = std::string(MEXHOST_OBJDUMP) + " -d --no-show-raw-insn " + quoted;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string text;
  char buffer[1 << 16];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
  pclose(pipe);
  return text;
}

TEST(MatrixProductBinary, HoldsEveryKernelAndNoFusedMultiplyAdd) {
  const std::string text = disassembly_of(MATMUL_PLUGIN_FILE);
  // The kernels of all three instruction sets are there to be checked...
  EXPECT_NE(text.find("mulpd  %xmm"), std::string::npos) << "no SSE2 multiply found";
  EXPECT_NE(text.find("vmulpd %ymm"), std::string::npos) << "no AVX2 multiply found";
  EXPECT_NE(text.find("vmulpd %zmm"), std::string::npos) << "no AVX-512 multiply found";
  // ...and none of them fuses a multiply with an add.
  for (const char* fused : {"vfmadd", "vfnmadd", "vfmsub", "vfnmsub"})
    EXPECT_EQ(text.find(fused), std::string::npos) << "found " << fused;
}

}  // namespace
