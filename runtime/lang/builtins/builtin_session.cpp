// Built-ins that end the session: exit, quit.
#include <cmath>

#include "builtins.h"
#include "errors.h"

namespace mexhost::lang {

namespace {

// exit, exit(status), quit, quit(status): ends the session with the status
// (0 by default, from 0 to 255); the program then runs the plug-ins' exit
// handlers and, at the prompt, writes the history.
std::vector<Value> exit_session(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 0, 2);
  int status = 0;
  for (const Value& a : args) {
    if (mxGetClassID(a.get()) == mxCHAR_CLASS) {
      if (text_of(a.get()) != "force") throw RunError("exit takes a status and 'force'.");
      continue;
    }
    const double s = real_scalar_of(a.get(), "The exit status");
    if (!(s >= 0 && s <= 255) || s != std::floor(s))
      throw RunError("The exit status must be a whole number from 0 to 255.");
    status = static_cast<int>(s);
  }
  throw ExitRequest{status};
}

constexpr BuiltinEntry kEntries[] = {
    {"exit", exit_session, 0, "exit, exit(status): ends the session with the status, 0 by default"},
    {"quit", exit_session, 0, "quit, quit(status): the same as exit"},
};

}  // namespace

std::span<const BuiltinEntry> session_builtins() { return kEntries; }

}  // namespace mexhost::lang
