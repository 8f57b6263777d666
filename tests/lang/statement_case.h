// One statement list run through mexhost with what it must show: a row of
// the tables the language tests are made of.
#pragma once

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

inline auto case_name = [](const auto& info) { return std::string(info.param.name); };

}  // namespace mexhost::testing
