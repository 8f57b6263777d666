// One statement list run through mexhost with what it must show: a row of
// the tables the language tests are made of.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "program_run.h"

namespace mexhost::testing {

struct Case {
  const char* name;
  const char* statements;
  const char* out;
  const char* err = "";
  int status = 0;
};

inline std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

// mexhost -e STATEMENTS with the fixture plug-ins on the path, for a
// terminal of 80 columns.
inline ProgramRun run_statements(const std::string& statements, std::vector<std::string> options = {}) {
  options.insert(options.end(), {"--path", fixture_plugin_dir(), "-e", statements});
  return run_mexhost(options, "", {{"COLUMNS", "80"}});
}

// Runs the case and holds it to exactly its output, errors and status.
inline void expect_shows_exactly(const Case& c) {
  ProgramRun run = run_statements(c.statements);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.status, c.status);
}

// How a logical scalar answer shows.
#define TRUE_ANS "ans =\n  logical\n   1\n"
#define FALSE_ANS "ans =\n  logical\n   0\n"

inline auto case_name = [](const auto& info) { return std::string(info.param.name); };

}  // namespace mexhost::testing
