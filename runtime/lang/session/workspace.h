// What a session keeps between statements, and what the built-ins see of
// it: the variables of the session and of each function call running, the
// functions defined, the display format, the random numbers, the timer, the
// open files and the latest error.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "code_files.h"
#include "display.h"
#include "loader.h"
#include "open_files.h"
#include "syntax_tree.h"
#include "value.h"

namespace mexhost::lang {

// The variables of the session (the first frame) or of one function call.
struct Frame {
  Variables variables;
  const FunctionDefinition* function = nullptr;  // null for the session
  std::shared_ptr<const CodeFile> file;          // the function file running: its local functions are visible
  int inputs = 0;                                // nargin
  int outputs = 0;                               // nargout
  // The names declared global (null) or persistent (their function): their
  // values live in the workspace's store, copied in before each statement
  // and back on each assignment.
  std::map<std::string, const FunctionDefinition*> shared;
};

struct Workspace {
  static constexpr std::uint64_t kDefaultSeed = 0;

  explicit Workspace(Loader& plugins) : loader(plugins) {}

  Variables& variables() { return frames.back().variables; }  // of the innermost call running
  Frame& frame() { return frames.back(); }

  Loader& loader;
  std::deque<Frame> frames{1};  // a deque, so that a new call leaves references to the others valid
  Variables globals;            // the global workspace, which plug-ins reach by name
  std::map<std::string, std::shared_ptr<const FunctionDefinition>> functions;
  CodeFiles code_files;  // the function files and scripts read so far
  DisplayFormat format;
  std::mt19937_64 random{kDefaultSeed};
  std::optional<std::chrono::steady_clock::time_point> timer;  // started by tic
  OpenFiles files;                                             // those fopen opened
  // The latest error of a statement, caught or not: what lasterr gives.
  std::string last_error;
  std::string last_error_identifier;
  std::map<const FunctionDefinition*, Variables> persistents;  // each function's persistent variables
  // Calls a function by name as a statement would (nlhs results asked for).
  std::function<std::vector<Value>(const std::string&, const std::vector<Value>&, int)> call_by_name;
  // Calls a function handle, or the function named by a text, likewise.
  std::function<std::vector<Value>(const Value&, const std::vector<Value>&, int)> call_value;
  // Runs a code file by its path as its name alone would: a script in the caller's workspace.
  std::function<void(const std::filesystem::path&)> run_file;
  // Runs code given as text in the frame running, as eval does (nlhs 0:
  // statements; else one expression's nlhs values).
  std::function<std::vector<Value>(const std::string&, int)> evaluate_text;

  // A code file as it is now (code_files.h); one read anew starts its
  // functions' persistent variables anew.
  std::shared_ptr<const CodeFile> read_code_file(const std::filesystem::path& path) {
    std::shared_ptr<const CodeFile> replaced;
    std::shared_ptr<const CodeFile> file = lang::read_code_file(code_files, path, replaced);
    if (replaced != nullptr)
      for (const auto& [name, f] : replaced->locals) persistents.erase(f.get());
    return file;
  }

  // Where a shared name's value lives: the globals, or a function's persistent variables.
  Variables& shared_store(const FunctionDefinition* f) { return f == nullptr ? globals : persistents[f]; }
};

}  // namespace mexhost::lang
