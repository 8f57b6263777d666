// Showing a value whose text is far larger than the value: mexhost runs under
// an address-space limit that holds the value but not its whole text, and
// must still show all of it, line by line.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "plugin_call.h"
#include "program_run.h"

#if defined(__SANITIZE_ADDRESS__)
#define MEXHOST_ADDRESS_LIMIT_WORKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MEXHOST_ADDRESS_LIMIT_WORKS 0
#endif
#endif
#ifndef MEXHOST_ADDRESS_LIMIT_WORKS
#define MEXHOST_ADDRESS_LIMIT_WORKS 1
#endif

namespace mexhost::testing {
namespace {

// 256 MiB: the program and a value of up to 32 MB fit, a text per element does not.
constexpr const char* kAddressLimit = "--as=268435456";

struct LargeDisplay {
  const char* name;
  const char* statement;
  std::vector<std::string> first_lines;
  std::string last_line;
  std::size_t lines;
};

std::ostream& operator<<(std::ostream& out, const LargeDisplay& c) { return out << c.name; }

class UnderAddressLimit : public ::testing::TestWithParam<LargeDisplay> {};

TEST_P(UnderAddressLimit, ShowsTheWholeText) {
  if (!MEXHOST_ADDRESS_LIMIT_WORKS || under_valgrind())
    GTEST_SKIP() << "address-space limits do not work under the sanitizers or valgrind";
  const LargeDisplay& c = GetParam();
  ProgramRun run = run_program("/usr/bin/prlimit", {kAddressLimit, MEXHOST_PROGRAM, "-e", c.statement}, "",
                               {{"COLUMNS", "80"}, {"OPENBLAS_NUM_THREADS", "1"}});
  ASSERT_EQ(run.err, "");
  ASSERT_EQ(run.status, 0);
  std::istringstream text(run.out);
  std::string line, last;
  std::size_t count = 0;
  while (std::getline(text, line)) {
    if (count < c.first_lines.size()) {
      EXPECT_EQ(line, c.first_lines[count]) << "line " << count + 1;
    }
    last = line;
    ++count;
  }
  EXPECT_EQ(last, c.last_line);
  EXPECT_EQ(count, c.lines);
  EXPECT_EQ(run.out.back(), '\n');
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Display, UnderAddressLimit, ::testing::Values(
    LargeDisplay{"Column", "x = zeros(4e6, 1)", {"x =", "   0"}, "   0", 4000001},
    LargeDisplay{"RowInGroupsOfColumns", "disp(1:4e6)",
                 {"  Columns 1 through 8",
                  "         1         2         3         4         5         6         7         8"},
                 "   3999993   3999994   3999995   3999996   3999997   3999998   3999999   4000000", 1000000}),
    [](const ::testing::TestParamInfo<LargeDisplay>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace mexhost::testing
