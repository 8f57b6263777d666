// Built-ins about the running function's arguments: nargin, nargout.
#include <string>

#include "builtins.h"
#include "errors.h"

namespace mexhost::lang {

namespace {

// Answers how many inputs the running function was given and how many results were asked of it,
// both read from the workspace's current frame. Each built-in refuses arguments, then fetches the
// frame through function_frame, which throws when no function is running, so neither count is read
// outside one.
Frame& function_frame(Workspace& ws, const char* what) {
  if (ws.frame().function == nullptr) throw RunError(std::string(what) + " stands only inside a function.");
  return ws.frame();
}

std::vector<Value> nargin(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 0, 0);
  return {double_scalar(function_frame(ws, "nargin").inputs)};
}

std::vector<Value> nargout(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 0, 0);
  return {double_scalar(function_frame(ws, "nargout").outputs)};
}

constexpr BuiltinEntry kEntries[] = {
    {"nargin", nargin, 1, "nargin: in a function, the number of inputs it was given"},
    {"nargout", nargout, 1, "nargout: in a function, the number of results asked of it"},
};

}  // namespace

std::span<const BuiltinEntry> argument_builtins() { return kEntries; }

}  // namespace mexhost::lang
