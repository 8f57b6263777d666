// pageflip: its refusals and the transpose of every page through the host.
#include <gtest/gtest.h>

#include <utility>

#include "plugin_call.h"

namespace mexhost::testing {
namespace {

class PageflipRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PageflipRefusals, RefusesWithItsMessage) {
  std::vector<ArrayPtr> args = GetParam().make_args();
  EXPECT_TRUE(failed_with(call_plugin("pageflip", 1, handles(args)), GetParam().message));
}

const char* kClass = "Real double input is required!";

// clang-format off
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
// clang-format on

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

}  // namespace
}  // namespace mexhost::testing
