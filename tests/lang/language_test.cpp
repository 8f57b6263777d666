// The host language at its limits, on input a program makes: nesting and
// lengths far past what a case file would hold (the language cases are in
// tests/lang/cases).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "program_run.h"

namespace mexhost::testing {
namespace {

TEST(ReaderErrors, DeepNestingIsAnErrorNotACrash) {
  const std::string statement = "x = " + std::string(1000, '(') + "1" + std::string(1000, ')');
  ProgramRun run = run_statements(statement);
  EXPECT_THAT(run.err, ::testing::StartsWith("Error: line 1, column "));
  EXPECT_THAT(run.err, ::testing::HasSubstr("Expressions nest too deeply."));
  EXPECT_EQ(run.status, 1);
}

// Read from standard input: one argument of a command line holds at most 128 KiB.
TEST(Limits, LongFlatExpressionsGiveAValue) {
  std::string sum = "x = 1";
  for (int k = 1; k < 100000; ++k) sum += "+1";
  std::string chain = "c = {5}; y = c{1}";
  for (int k = 0; k < 100000; ++k) chain += "(1)";
  std::string transposes = "z = [1 2]" + std::string(100001, '\'');
  ProgramRun run = run_mexhost({}, sum + "\n" + chain + "\n" + transposes + "\n");
  EXPECT_EQ(run.out, "x = 100000\ny = 5\nz =\n   1\n   2\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST(Limits, DeeplyNestedExpressionsAreACleanError) {
  for (const std::string& statement :
       {"x = " + std::string(100000, '-') + "1", "x = " + std::string(100000, '[') + std::string(100000, ']')}) {
    ProgramRun run = run_mexhost({}, statement + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, ::testing::HasSubstr("Expressions nest too deeply."));
    EXPECT_EQ(run.status, 1);
  }
}

}  // namespace
}  // namespace mexhost::testing
