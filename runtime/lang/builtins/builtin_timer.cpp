// Built-ins about the timer: tic, toc.
#include <chrono>
#include <cstdio>

#include "builtins.h"
#include "errors.h"
#include "mex_host.h"

namespace mexhost::lang {

namespace {

// The workspace holds one start time, so a second tic replaces the first.
std::vector<Value> tic(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 0, 0);
  ws.timer = std::chrono::steady_clock::now();
  return {};
}

// Leaves the start time in place, so repeated calls after one tic all measure from that same tic.
// The steady clock keeps the result from jumping when the system time is changed.
std::vector<Value> toc(Workspace& ws, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 0, 0);
  // The timer is empty until tic has run, and the dereference below needs it set.
  if (!ws.timer) throw RunError("Start the timer with tic first.");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - *ws.timer).count();
  if (nlhs == 1) return {double_scalar(seconds)};
  char text[64];
  std::snprintf(text, sizeof text, "Elapsed time is %.6f seconds.\n", seconds);
  console_write(text);
  return {};
}

constexpr BuiltinEntry kEntries[] = {
    {"tic", tic, 1, "tic: starts the timer"},
    {"toc", toc, 1, "toc: the seconds since tic, shown, or given as t = toc"},
};

}  // namespace

std::span<const BuiltinEntry> timer_builtins() { return kEntries; }

}  // namespace mexhost::lang
