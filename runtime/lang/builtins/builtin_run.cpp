// Built-ins about code files: run.
#include <filesystem>
#include <string>
#include <system_error>

#include "builtins.h"
#include "code_files.h"
#include "errors.h"

namespace mexhost::lang {

namespace {

// run FILE, run('FILE'), run('folder/FILE.mh'): runs the code file at that
// path (.mh added when it has no extension), a script in the caller's
// workspace, as its name alone would where it is on the path.
std::vector<Value> run(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const std::string given = text_argument(args[0], "The file");
  std::filesystem::path file = given;
  if (!file.has_extension()) file += std::string(kCodeExtension);
  if (file.extension() != kCodeExtension) throw RunError("run runs a code file NAME.mh; " + given + " is none.");
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) throw RunError("run cannot find " + file.string() + ".");
  ws.run_file(file);
  return {};
}

constexpr BuiltinEntry kEntries[] = {
    {"run", run, 0, "run FILE, run('folder/FILE.mh'): runs the script in that file (.mh may be left out)"},
};

}  // namespace

std::span<const BuiltinEntry> run_builtins() { return kEntries; }

}  // namespace mexhost::lang
