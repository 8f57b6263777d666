// A plug-in that hands an array the data it filled, with a setter or through
// mxRealloc, gets that data back as its result whatever the order of setting
// block and shape. A shape too large for the block it installed, or a block
// moved by mxRealloc and never installed, is reported in strict mode and made
// safe in lenient mode; either way the next call runs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>

#include "plugin_call.h"

namespace mexhost::testing {
namespace {

struct HandOver {
  const char* mode;
  const char* strict_message;          // null: the call succeeds
  const char* lenient_message;         // null: the call succeeds
  std::function<ArrayPtr()> expected;  // the result of a call that succeeds
};

std::ostream& operator<<(std::ostream& out, const HandOver& h) { return out << h.mode; }

// A numeric array of the class and shape holding the values, column-major.
template <typename T>
ArrayPtr values(mxClassID class_id, const Dims& dims, std::vector<T> real, std::vector<T> imag = {}) {
  ArrayPtr a = numeric(class_id, dims, !imag.empty());
  std::memcpy(mxGetData(a.get()), real.data(), real.size() * sizeof(T));
  if (!imag.empty()) std::memcpy(mxGetImagData(a.get()), imag.data(), imag.size() * sizeof(T));
  return a;
}

ArrayPtr one_two_three() { return doubles({1, 3}, {1, 2, 3}); }

constexpr const char* kNotInstalled =
    "Strict check: the plug-in gave the real data block of an array to mxRealloc and did not install the block it "
    "got back with mxSetPr or mxSetData; the array keeps its old data.\n"
    "Strict check: the plug-in left 1 scratch block (24 bytes) from mxRealloc unfreed.";
constexpr const char* kMovedTwice =
    "mxRealloc was given an array's data block that an earlier mxRealloc already moved.";
constexpr const char* kArgumentRead =
    "mxRealloc was given the data of an array the call did not create; arguments are read-only.";

// clang-format off
const HandOver kHandOvers[] = {
    {"pr_then_shape", nullptr, nullptr, one_two_three},
    {"pr_pi_then_dims", nullptr, nullptr, [] { return doubles({3, 1}, {1, 2, 3}, {4, 5, 6}); }},
    {"data_imagdata_then_shape", nullptr, nullptr,
     [] { return values<float>(mxSINGLE_CLASS, {1, 2}, {1.5f, 2.5f}, {0, -1}); }},
    {"int_data_then_dims", nullptr, nullptr,
     [] { return values<short>(mxINT16_CLASS, {1, 2, 3}, {7, 8, 9, 10, 11, 12}); }},
    {"shrink_then_grow", nullptr, nullptr, one_two_three},
    {"outgrow",
     "Strict check: the plug-in gave an array a shape of 24 bytes of data with mxSetN_730, but the real data block "
     "it installed holds 16 bytes; the host grew the block.",
     nullptr, [] { return doubles({1, 3}, {1, 2, 0}); }},
    {"realloc_pr", nullptr, nullptr, one_two_three},
    {"realloc_pr_shape_first", nullptr, nullptr, one_two_three},
    {"realloc_complex", nullptr, nullptr, [] { return doubles({1, 2}, {1, 2}, {-1, -2}); }},
    {"realloc_int_data", nullptr, nullptr, [] { return values<int>(mxINT32_CLASS, {1, 3}, {1, 2, 3}); }},
    {"realloc_shrink", nullptr, nullptr, [] { return doubles({1, 2}, {1, 2}); }},
    {"realloc_unreplaced", kNotInstalled, nullptr, [] { return doubles({1, 2}, {1, 2}); }},
    {"realloc_twice", kMovedTwice, kMovedTwice, nullptr},
    {"realloc_argument", kArgumentRead, kArgumentRead, nullptr},
};
// clang-format on

class HandedData : public ::testing::TestWithParam<std::tuple<HandOver, bool>> {};

TEST_P(HandedData, IsTheResultOrTheMisuseIsReportedAndTheNextCallRuns) {
  const auto& [h, strict] = GetParam();
  ArrayPtr mode = text(h.mode);
  ArrayPtr argument = matrix({{1, 2}});
  const std::uint64_t argument_before = fingerprint(argument.get());

  CallOutcome outcome = call_plugin("hands_over_data", 1, {mode.get(), argument.get()}, strict);
  const char* message = strict ? h.strict_message : h.lenient_message;
  if (message != nullptr) {
    EXPECT_TRUE(failed_with(outcome, message));
  } else {
    ASSERT_TRUE(succeeded(outcome));
    ArrayPtr expected = h.expected();
    const mxArray* result = outcome.results.at(0).get();
    EXPECT_EQ(shape_text(result), shape_text(expected.get()));
    EXPECT_STREQ(class_name_of(result), class_name_of(expected.get()));
    EXPECT_EQ(fingerprint(result), fingerprint(expected.get())) << "the data differ";
  }
  EXPECT_EQ(fingerprint(argument.get()), argument_before);

  ArrayPtr fine = text("fine");
  CallOutcome next = call_plugin("hands_over_data", 1, {fine.get()}, strict);
  ASSERT_TRUE(succeeded(next));
  EXPECT_EQ(codes_of(next.results.at(0).get()), u"ok");
}

INSTANTIATE_TEST_SUITE_P(Modes, HandedData, ::testing::Combine(::testing::ValuesIn(kHandOvers), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).mode) +
                                  (std::get<1>(info.param) ? "_strict" : "_lenient");
                         });

}  // namespace
}  // namespace mexhost::testing
