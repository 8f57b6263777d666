// MEXHOST_MAX_INSTRUCTION_SET caps the kernels' instruction sets: the sets
// offered to tests and benchmarks, and the one dispatch chooses once per
// process, which a fresh process shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "instruction_set_printing.h"

namespace {

struct LimitCase {
  std::optional<std::string> value;    // none: the variable unset
  std::optional<InstructionSet> caps;  // the set it caps at; none: no cap
};

// Each set's name caps at that set; nothing else caps at all.
std::vector<LimitCase> limit_cases() {
  std::vector<LimitCase> cases = {
      {std::nullopt, std::nullopt}, {"", std::nullopt},      {"AVX2", std::nullopt},  // names are lower case: no cap
      {"avx", std::nullopt},        {"avx2 ", std::nullopt},
  };
  for (const InstructionSetRow& row : kInstructionSets) {
    cases.push_back({row.name, row.set});
    cases.push_back({std::string(row.name) + "x", std::nullopt});
  }
  return cases;
}

std::string shown(const std::optional<std::string>& value) { return value ? "'" + *value + "'" : "(unset)"; }

void set_limit(const std::optional<std::string>& value) {
  if (value) {
    setenv(kInstructionSetLimitVariable, value->c_str(), 1);
  } else {
    unsetenv(kInstructionSetLimitVariable);
  }
}

// What this CPU runs, uncapped, baseline first.
std::vector<InstructionSet> cpu_sets() {
  std::vector<InstructionSet> sets;
  for (const InstructionSetRow& row : kInstructionSets)
    if (cpu_runs(row.set)) sets.push_back(row.set);
  return sets;
}

// The widest set this CPU runs at or below the cap.
InstructionSet widest_under(std::optional<InstructionSet> cap) {
  InstructionSet widest = kInstructionSets[0].set;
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
  void TearDown() override { set_limit(saved_); }

 private:
  std::optional<std::string> saved_;
};

TEST_F(LimitVariable, CapsTheSetsOfferedToTestsAndBenchmarks) {
  for (const LimitCase& c : limit_cases()) {
    set_limit(c.value);
    EXPECT_EQ(instruction_set_limit(), c.caps) << shown(c.value);
    const std::vector<InstructionSet> sets = available_instruction_sets();
    ASSERT_FALSE(sets.empty()) << shown(c.value);
    EXPECT_EQ(sets.front(), kInstructionSets[0].set) << shown(c.value);
    EXPECT_EQ(sets.back(), widest_under(c.caps)) << shown(c.value);
    for (InstructionSet set : sets) EXPECT_TRUE(cpu_runs(set)) << shown(c.value) << " offers " << set;
  }
}

TEST_F(LimitVariable, EachNameSwitchesOffOnlyTheWiderKernels) {
  for (const InstructionSetRow& row : kInstructionSets) {
    set_limit(row.name);
    std::vector<InstructionSet> want;
    for (InstructionSet set : cpu_sets())
      if (set <= row.set) want.push_back(set);
    EXPECT_EQ(available_instruction_sets(), want) << row.name;
  }
}

TEST(InstructionSetTable, NamesEverySetOnceAndAnswersToThem) {
  for (std::size_t i = 0; i < std::size(kInstructionSets); ++i) {
    const InstructionSetRow& row = kInstructionSets[i];
    EXPECT_EQ(static_cast<std::size_t>(row.set), i) << row.name << " out of the table's order";
    EXPECT_EQ(instruction_set_named(row.name), row.set) << row.name;
    EXPECT_STREQ(instruction_set_name(row.set), row.name);
  }
  EXPECT_TRUE(cpu_runs(kInstructionSets[0].set)) << "the baseline runs everywhere";
}

// The dispatch decides once per process: each case runs in a process of its
// own, which sets the variable before the kernels' first call and reports
// the set chosen as its exit status.
TEST_F(LimitVariable, DispatchOfAFreshProcessHonoursIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const LimitCase& c : limit_cases()) {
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
