// Built-ins about showing values: disp, format, clc.
#include <unistd.h>

#include <string>

#include "builtins.h"
#include "display.h"
#include "errors.h"
#include "mex_host.h"

namespace mexhost::lang {

namespace {

// Implements three console built-ins. format stores its choice in ws.format and disp passes that
// setting along each time it shows a value, so a format holds for later disp calls; clc leaves the
// workspace alone.
std::vector<Value> disp(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  lang::disp(args[0].get(), ws.format, console_write);
  return {};
}

std::vector<Value> format(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 0, 1);
  const std::string style = args.empty() ? "short" : text_argument(args[0], "The format");
  if (style != "short" && style != "long") throw RunError("The format is 'short' or 'long'.");
  // A bare format arrives here as "short", so it undoes an earlier format long.
  ws.format.long_digits = style == "long";
  return {};
}

std::vector<Value> clc(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 0, 0);
  // When stdout is a file or a pipe nothing is written, which keeps the cursor-home and
  // clear-screen codes out of it.
  if (isatty(STDOUT_FILENO)) console_write("\x1b[H\x1b[2J");
  return {};
}

constexpr BuiltinEntry kEntries[] = {
    {"disp", disp, 0, "disp(x): shows x without its name"},
    {"format", format, 0, "format short, format long: 4 or 15 decimals in what values show"},
    {"clc", clc, 0, "clc: clears the terminal"},
};

}  // namespace

std::span<const BuiltinEntry> display_builtins() { return kEntries; }

}  // namespace mexhost::lang
