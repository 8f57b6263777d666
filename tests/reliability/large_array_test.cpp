// Counts beyond 32 bits: a character array of 2,147,483,653 elements, more
// than a 32-bit signed count holds, goes through echotext and charrows whole.
// Needs about 10 GB of memory, hence the label "large".
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "plugin_call.h"

namespace mexhost::testing {
namespace {

constexpr std::size_t kCount = 2'147'483'653;

mxChar code_at(std::size_t i) { return static_cast<mxChar>('a' + i % 26); }

class LargeText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::size_t dims[2] = {1, kCount};
    input_ = ArrayPtr(mxCreateCharArray_730(2, dims));
    mxChar* codes = mxGetChars(input_.get());
    for (std::size_t i = 0, letter = 0; i < kCount; ++i, letter = letter == 25 ? 0 : letter + 1)
      codes[i] = static_cast<mxChar>('a' + letter);
  }
  static void TearDownTestSuite() { input_.reset(); }

  // The ends, both sides of every 32-bit boundary, and a few places between.
  static void expect_whole_text(const mxArray* got) {
    EXPECT_EQ(dims_of(got), (Dims{1, kCount}));
    ASSERT_EQ(mxGetNumberOfElements(got), kCount);
    const mxChar* codes = mxGetChars(got);
    ASSERT_NE(codes, nullptr);
    for (std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{25}, std::size_t{26}, kCount / 3, kCount / 2,
                          std::size_t{INT32_MAX} - 1, std::size_t{INT32_MAX}, std::size_t{INT32_MAX} + 1,
                          std::size_t{INT32_MAX} + 2, kCount - 2, kCount - 1})
      EXPECT_EQ(codes[i], code_at(i)) << "at " << i;
  }

  static ArrayPtr input_;
};

ArrayPtr LargeText::input_;

TEST_F(LargeText, EchotextReturnsEveryCharacter) {
  CallOutcome out = call_plugin("echotext", 1, {input_.get()});
  ASSERT_TRUE(succeeded(out));
  ASSERT_EQ(out.results.size(), 1u);
  expect_whole_text(out.results[0].get());
}

TEST_F(LargeText, CharrowsCopiesEveryCharacter) {
  CallOutcome out = call_plugin("charrows", 1, {input_.get()});
  ASSERT_TRUE(succeeded(out));
  ASSERT_EQ(out.results.size(), 1u);
  expect_whole_text(out.results[0].get());
}

}  // namespace
}  // namespace mexhost::testing
