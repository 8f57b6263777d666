// Runs the mexhost program as a person would, and keeps what it printed.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace mexhost::testing {

struct ProgramRun {
  std::string out;  // standard output
  std::string err;  // standard error
  int status = -1;  // exit status, -1 when it did not exit normally
};

// Runs program with args (no shell in between), in folder unless it is
// empty; standard input comes from input. env adds or replaces environment
// variables; MEXHOST_PATH is left out unless env gives it.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, const std::string& input = "",
                       const std::map<std::string, std::string>& env = {}, const std::filesystem::path& folder = {});

// run_program of the build's mexhost.
ProgramRun run_mexhost(const std::vector<std::string>& args, const std::string& input = "",
                       const std::map<std::string, std::string>& env = {}, const std::filesystem::path& folder = {});

// The build's folder of fixture plug-ins, for --path.
std::string fixture_plugin_dir();

// mexhost OPTIONS --path FIXTURES -e STATEMENTS, for a terminal of 80 columns.
ProgramRun run_statements(const std::string& statements, std::vector<std::string> options = {});

// A folder of its own for one test, removed afterwards.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / ("mexhost-lang-" + name + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace mexhost::testing
