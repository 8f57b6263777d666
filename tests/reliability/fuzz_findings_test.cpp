// Statements the fuzzers found faults with, each kept as a case: the host
// language must refuse them with a clear error.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "errors.h"
#include "interpreter.h"
#include "plugin_call.h"

namespace mexhost::testing {
namespace {

struct Finding {
  const char* name;
  const char* source;
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const Finding& f) { return out << f.name; }

class FuzzFinding : public ::testing::TestWithParam<Finding> {};

TEST_P(FuzzFinding, IsRefusedWithAClearError) {
  const Finding& f = GetParam();
  lang::Interpreter interpreter(test_loader());
  ConsoleCapture console;
  try {
    interpreter.run(f.source);
    ADD_FAILURE() << "ran without an error";
  } catch (const lang::RunError& error) {
    EXPECT_STREQ(error.what(), f.message);
  }
  EXPECT_EQ(console.bytes(), "");
}

INSTANTIATE_TEST_SUITE_P(Lang, FuzzFinding,
                         ::testing::Values(
                             // A size beyond 64 bits was converted to an integer it does not fit.
                             Finding{"SizeBeyond64Bits", "zeros(1e30, 3)", "Requested array is too large."},
                             Finding{"SizeOfExactly2To64", "x = ones(18446744073709551616)",
                                     "Requested array is too large."},
                             // An array the system could not give memory for was read after it was freed.
                             Finding{"ArrayBeyondMemory", "x = zeros(1, 576460752303423488)",
                                     "Out of memory: cannot create a 4611686018427387904-byte array."}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mexhost::testing
