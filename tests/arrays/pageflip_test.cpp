// pageflip: its refusals, the transpose of every page through the host, and
// the transpose kernels of every instruction set this CPU runs against the
// plain loop, bit for bit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "instruction_set_printing.h"
#include "page_transpose.h"
#include "plugin_call.h"

namespace mexhost::testing {
namespace {

class PageflipRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PageflipRefusals, RefusesWithItsMessage) {
  std::vector<ArrayPtr> args = GetParam().make_args();
  EXPECT_TRUE(failed_with(call_plugin("pageflip", 1, handles(args)), GetParam().message));
}

const char* kClass = "Real double input is required!";

INSTANTIATE_TEST_SUITE_P(
    Pageflip, PageflipRefusals,
    ::testing::Values(RefusalCase{"NoArgument", [] { return std::vector<ArrayPtr>{}; },
                                  "Wrong number of input arguments!"},
                      RefusalCase{"Complex", [] { return arg_list(doubles({1, 2}, {1, 2}, {3, 4})); }, kClass},
                      RefusalCase{"Single", [] { return arg_list(sample_of_class(mxSINGLE_CLASS)); }, kClass},
                      RefusalCase{"Int8", [] { return arg_list(sample_of_class(mxINT8_CLASS)); }, kClass},
                      RefusalCase{"Uint64", [] { return arg_list(sample_of_class(mxUINT64_CLASS)); }, kClass},
                      RefusalCase{"Logical", [] { return arg_list(sample_of_class(mxLOGICAL_CLASS)); }, kClass},
                      RefusalCase{"Text", [] { return arg_list(text("ab")); }, kClass},
                      RefusalCase{"Cell", [] { return arg_list(sample_of_class(mxCELL_CLASS)); }, kClass}),
    [](const auto& info) { return std::string(info.param.name); });

struct FlipCase {
  const char* name;
  Dims dims;
};
std::ostream& operator<<(std::ostream& out, const FlipCase& c) { return out << c.name; }

class PageflipTransposes : public ::testing::TestWithParam<FlipCase> {};

TEST_P(PageflipTransposes, SwapsTheFirstTwoDimensionsPageByPage) {
  const Dims& d = GetParam().dims;
  std::size_t count = 1;
  for (std::size_t x : d) count *= x;
  std::vector<double> values(count);
  for (std::size_t k = 0; k < count; ++k) values[k] = static_cast<double>(k) + 0.25;
  ArrayPtr input = doubles(d, values);
  const std::uint64_t before = fingerprint(input.get());

  CallOutcome out = call_plugin("pageflip", 1, {input.get()});
  ASSERT_TRUE(succeeded(out));
  ASSERT_EQ(out.results.size(), 1u);
  Dims swapped = d;
  std::swap(swapped[0], swapped[1]);
  EXPECT_EQ(dims_of(out.results[0].get()), swapped);

  // Element (i, j) of page p moves to (j, i) of page p.
  const std::size_t m = d[0], n = d[1], page = m * n;
  std::vector<double> expected(count);
  for (std::size_t k = 0; k < count; ++k) {
    std::size_t p = k / page, i = k % page % m, j = k % page / m;
    expected[p * page + j + i * n] = values[k];
  }
  EXPECT_EQ(real_of(out.results[0].get()), expected);
  EXPECT_EQ(fingerprint(input.get()), before);
}

INSTANTIATE_TEST_SUITE_P(Pageflip, PageflipTransposes,
                         ::testing::Values(FlipCase{"TwoByThree", {2, 3}}, FlipCase{"Pages", {2, 3, 4}},
                                           FlipCase{"Row", {1, 7}}, FlipCase{"Column", {7, 1}},
                                           FlipCase{"OneByOne", {1, 1}}, FlipCase{"EmptyPages", {0, 3, 2}},
                                           FlipCase{"NoPages", {2, 3, 0}}, FlipCase{"Empty", {0, 0}},
                                           FlipCase{"SingletonBetween", {2, 3, 1, 5}},
                                           FlipCase{"FourDimensions", {3, 2, 2, 2}},
                                           FlipCase{"LargerThanATile", {37, 19, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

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
  transpose_pages_with(set, src.data(), got, c.m, c.n, c.pages);
  transpose_pages_reference(src.data(), want.data(), c.m, c.n, c.pages);
  EXPECT_EQ(std::memcmp(got, want.data(), count * sizeof(double)), 0);
  for (std::size_t k = count + c.dst_offset; k < padded / sizeof(double); ++k)
    ASSERT_EQ(block.get()[k], 0.0) << "wrote past the end";
  for (std::size_t k = 0; k < c.dst_offset; ++k) ASSERT_EQ(block.get()[k], 0.0) << "wrote before the start";
}

INSTANTIATE_TEST_SUITE_P(
    EveryInstructionSet, PageTransposeKernels,
    ::testing::Combine(::testing::ValuesIn(available_instruction_sets()),
                       ::testing::Values(KernelCase{1, 1000, 3, 0}, KernelCase{1000, 1, 1, 3}, KernelCase{2, 3, 5000, 0},
                                         KernelCase{5, 7, 301, 1}, KernelCase{8, 8, 64, 0}, KernelCase{9, 8, 20, 0},
                                         KernelCase{16, 24, 9, 0}, KernelCase{33, 17, 4, 5},
                                         KernelCase{2, 1000, 3, 0}, KernelCase{1000, 2, 3, 0},
                                         KernelCase{64, 64, 40, 0}, KernelCase{64, 64, 40, 2},
                                         KernelCase{129, 257, 1, 0}, KernelCase{257, 129, 1, 7},
                                         KernelCase{7, 1031, 2, 0}, KernelCase{1031, 7, 2, 0},
                                         KernelCase{1024, 1032, 1, 0}, KernelCase{1032, 1024, 1, 1}, KernelCase{64, 64, 130, 0},
                                         KernelCase{1023, 1021, 1, 0},
                                         KernelCase{1021, 1023, 1, 3}, KernelCase{40001, 13, 1, 1})),
    [](const auto& info) {
      return std::string(instruction_set_name(std::get<0>(info.param))) + "_" +
             kernel_case_name(std::get<1>(info.param));
    });

}  // namespace
}  // namespace mexhost::testing
