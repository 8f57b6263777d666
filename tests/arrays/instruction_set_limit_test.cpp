// MEXHOST_MAX_INSTRUCTION_SET caps the kernels' instruction sets: the sets
// offered to tests and benchmarks, and the one dispatch chooses once per
// process, which a fresh process shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "instruction_set_printing.h"

namespace {

struct LimitCase {
  const char* value;                   // null: the variable unset
  std::optional<InstructionSet> caps;  // the set it caps at; none: no cap
};

const LimitCase kLimitCases[] = {
    {nullptr, std::nullopt},
    {"", std::nullopt},
    {"sse2", InstructionSet::sse2},
    {"avx2", InstructionSet::avx2},
    {"avx512", InstructionSet::avx512},
    {"AVX2", std::nullopt},  // names are lower case: no cap
    {"avx", std::nullopt},
    {"avx2 ", std::nullopt},
};

std::string shown(const char* value) { return value == nullptr ? "(unset)" : "'" + std::string(value) + "'"; }

void set_limit(const char* value) {
  if (value == nullptr) {
    unsetenv(kInstructionSetLimitVariable);
  } else {
    setenv(kInstructionSetLimitVariable, value, 1);
  }
}

// What this CPU runs, uncapped, baseline first.
std::vector<InstructionSet> cpu_sets() {
  std::vector<InstructionSet> sets;
  for (InstructionSet set : {InstructionSet::sse2, InstructionSet::avx2, InstructionSet::avx512})
    if (cpu_runs(set)) sets.push_back(set);
  return sets;
}

// The widest set this CPU runs at or below the cap.
InstructionSet widest_under(std::optional<InstructionSet> cap) {
  InstructionSet widest = InstructionSet::sse2;
  for (InstructionSet set : cpu_sets())
    if (!cap || set <= *cap) widest = set;
  return widest;
}

class LimitVariable : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* value = std::getenv(kInstructionSetLimitVariable);
    if (value != nullptr) saved_ = value;
  }
  void TearDown() override { set_limit(saved_ ? saved_->c_str() : nullptr); }

 private:
  std::optional<std::string> saved_;
};

TEST_F(LimitVariable, CapsTheSetsOfferedToTestsAndBenchmarks) {
  for (const LimitCase& c : kLimitCases) {
    set_limit(c.value);
    EXPECT_EQ(instruction_set_limit(), c.caps) << shown(c.value);
    const std::vector<InstructionSet> sets = available_instruction_sets();
    ASSERT_FALSE(sets.empty()) << shown(c.value);
    EXPECT_EQ(sets.front(), InstructionSet::sse2) << shown(c.value);
    EXPECT_EQ(sets.back(), widest_under(c.caps)) << shown(c.value);
    for (InstructionSet set : sets) EXPECT_TRUE(cpu_runs(set)) << shown(c.value) << " offers " << set;
  }
}

TEST_F(LimitVariable, AvxTwoSwitchesOffOnlyTheWiderKernels) {
  set_limit("avx2");
  std::vector<InstructionSet> want;
  for (InstructionSet set : cpu_sets())
    if (set != InstructionSet::avx512) want.push_back(set);
  EXPECT_EQ(available_instruction_sets(), want);
}

// The dispatch decides once per process: each case runs in a process of its
// own, which sets the variable before the kernels' first call and reports
// the set chosen as its exit status.
TEST_F(LimitVariable, DispatchOfAFreshProcessHonoursIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const LimitCase& c : kLimitCases) {
    const InstructionSet want = widest_under(c.caps);
    EXPECT_EXIT(
        {
          set_limit(c.value);
          std::exit(static_cast<int>(best_instruction_set()));
        },
        ::testing::ExitedWithCode(static_cast<int>(want)), "")
        << shown(c.value) << " should choose " << want;
  }
}

}  // namespace
