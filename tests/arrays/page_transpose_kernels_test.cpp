// The page transpose kernels, every instruction set this CPU runs, against
// the plain loop bit for bit, with the destination on and off line
// boundaries.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "instruction_set_printing.h"
#include "page_transpose.h"

namespace {

// Results of kLeastTransposeStreamBytes (the least threshold any machine
// streams at) and more are streamed, whatever this machine's own threshold:
// cases on both sides.
struct KernelCase {
  std::size_t m, n, pages;
  std::size_t dst_offset;  // elements past a 64-byte boundary: rows off the line boundary are realigned
};

std::string kernel_case_name(const KernelCase& c) {
  return std::to_string(c.m) + "x" + std::to_string(c.n) + "x" + std::to_string(c.pages) + "_offset" +
         std::to_string(c.dst_offset);
}
std::ostream& operator<<(std::ostream& out, const KernelCase& c) { return out << kernel_case_name(c); }

struct FreeDeleter {
  void operator()(double* p) const { std::free(p); }
};

class PageTransposeKernels : public ::testing::TestWithParam<std::tuple<InstructionSet, KernelCase>> {};

TEST_P(PageTransposeKernels, MatchTheReferenceBitForBit) {
  const auto& [set, c] = GetParam();
  const std::size_t count = c.m * c.n * c.pages;
  const std::size_t padded = (count + c.dst_offset) * sizeof(double) / 64 * 64 + 64;
  std::unique_ptr<double, FreeDeleter> block(static_cast<double*>(std::aligned_alloc(64, padded)));
  std::vector<double> src(count), want(count);
  std::mt19937_64 rng(count);
  for (double& x : src) {  // every bit pattern, NaN payloads included, must survive
    std::uint64_t bits = rng();
    std::memcpy(&x, &bits, sizeof x);
  }
  double* got = block.get() + c.dst_offset;
  std::memset(block.get(), 0, padded);
  transpose_pages_with(set, src.data(), got, c.m, c.n, c.pages, kLeastTransposeStreamBytes);
  transpose_pages_reference(src.data(), want.data(), c.m, c.n, c.pages);
  EXPECT_EQ(std::memcmp(got, want.data(), count * sizeof(double)), 0);
  for (std::size_t k = count + c.dst_offset; k < padded / sizeof(double); ++k)
    ASSERT_EQ(block.get()[k], 0.0) << "wrote past the end";
  for (std::size_t k = 0; k < c.dst_offset; ++k) ASSERT_EQ(block.get()[k], 0.0) << "wrote before the start";
}

INSTANTIATE_TEST_SUITE_P(
    EveryInstructionSet, PageTransposeKernels,
    ::testing::Combine(
        ::testing::ValuesIn(available_instruction_sets()),
        ::testing::Values(KernelCase{1, 1000, 3, 0}, KernelCase{1000, 1, 1, 3}, KernelCase{2, 3, 5000, 0},
                          KernelCase{5, 7, 301, 1}, KernelCase{8, 8, 64, 0}, KernelCase{9, 8, 20, 0},
                          KernelCase{16, 24, 9, 0}, KernelCase{33, 17, 4, 5}, KernelCase{2, 1000, 3, 0},
                          KernelCase{1000, 2, 3, 0}, KernelCase{64, 64, 40, 0}, KernelCase{64, 64, 40, 2},
                          KernelCase{129, 257, 1, 0}, KernelCase{257, 129, 1, 7}, KernelCase{7, 1031, 2, 0},
                          KernelCase{1031, 7, 2, 0}, KernelCase{1024, 1032, 1, 0}, KernelCase{1032, 1024, 1, 1},
                          KernelCase{64, 64, 130, 0}, KernelCase{1023, 1021, 1, 0}, KernelCase{1021, 1023, 1, 3},
                          KernelCase{40001, 13, 1, 1}, KernelCase{1029, 1024, 1, 0}, KernelCase{1030, 1024, 1, 2},
                          KernelCase{12, 700, 70, 1}, KernelCase{6, 200000, 1, 0},
                          // Streamed pages of 512 rows and more go through staged blocks of 512 rows by
                          // 64 columns: on either side of that height, short last blocks both ways,
                          // several pages, a single strip of columns; rows off the line boundary by
                          // every amount (an odd row length) and each by the most, seven doubles.
                          KernelCase{511, 1100, 1, 0}, KernelCase{512, 1100, 1, 0}, KernelCase{513, 515, 2, 3},
                          KernelCase{1100, 520, 1, 6}, KernelCase{8000, 70, 1, 0}, KernelCase{8000, 9, 1, 1},
                          KernelCase{520, 1032, 1, 7},
                          // Results of streaming size that no tile fits: a row or column, small pages.
                          KernelCase{1, 600001, 1, 3}, KernelCase{600000, 1, 1, 0}, KernelCase{1, 300000, 2, 0},
                          KernelCase{2, 3, 100001, 5}, KernelCase{5, 7, 20000, 1}, KernelCase{8, 8, 10000, 0},
                          KernelCase{3, 2, 100000, 7},
                          // Streamed 2x3 pages on a 16-byte boundary take their own shuffles.
                          KernelCase{2, 3, 100001, 0}, KernelCase{2, 3, 100000, 2}, KernelCase{2, 3, 100000, 1})),
    [](const auto& info) {
      return std::string(instruction_set_name(std::get<0>(info.param))) + "_" +
             kernel_case_name(std::get<1>(info.param));
    });

// At this machine's own threshold, a third of its last-level cache, each
// set's kernels stream, and still match the plain loop.
class MachineThreshold : public ::testing::TestWithParam<InstructionSet> {};

TEST_P(MachineThreshold, ResultsJustAboveItMatchTheReference) {
  EXPECT_GE(transpose_stream_bytes(), kLeastTransposeStreamBytes);
  for (const auto& [m, n] : {std::pair<std::size_t, std::size_t>{64, 64}, {1031, 517}}) {
    const std::size_t pages = transpose_stream_bytes() / (m * n * sizeof(double)) + 1;
    std::vector<double> src(m * n * pages), got(src.size()), want(src.size());
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<double>(i);
    transpose_pages_with(GetParam(), src.data(), got.data(), m, n, pages);
    transpose_pages_reference(src.data(), want.data(), m, n, pages);
    EXPECT_EQ(got, want) << m << "x" << n << "x" << pages;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryInstructionSet, MachineThreshold, ::testing::ValuesIn(available_instruction_sets()),
                         [](const auto& info) { return std::string(instruction_set_name(info.param)); });

}  // namespace
