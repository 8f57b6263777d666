// Built-ins about the session: disp, clear, exportfigures, and the constants.
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "builtins.h"
#include "mex_host.h"
#include "display.h"
#include "errors.h"
#include "figure_export.h"

namespace mexhost::lang {

namespace {

std::vector<Value> disp(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  console_write(disp_text(args[0].get()));
  return {};
}

// Unloads plug-ins, so that a rebuilt one runs its new code at its next call;
// says which stay loaded, and why.
void unload_plugins(Workspace& ws, const std::string* name) {
  if (ws.plugins == nullptr) return;
  std::vector<std::string> messages = name == nullptr ? ws.plugins->unload_all() : std::vector{ws.plugins->unload(*name)};
  for (const std::string& m : messages)
    if (!m.empty()) console_write("Warning: " + m + "\n");
}

// clear: every variable; clear('x', 'y'): those named, variables or plug-ins;
// clear('functions') or clear('mex'): every plug-in; clear('all'): both.
std::vector<Value> clear(Workspace& ws, std::span<const Value> args, int) {
  if (args.empty()) ws.variables.clear();
  for (const Value& a : args) {
    if (mxGetClassID(a.get()) != mxCHAR_CLASS) throw RunError("Name the variables to clear as text.");
    const std::string name = text_of(a.get());
    if (name == "all") ws.variables.clear();
    if (name == "all" || name == "functions" || name == "mex") {
      unload_plugins(ws, nullptr);
    } else {
      ws.variables.erase(name);
      unload_plugins(ws, &name);
    }
  }
  return {};
}

// exportfigures('DIR'): every open figure N as DIR/figureN.png and .svg.
std::vector<Value> exportfigures(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  if (mxGetClassID(args[0].get()) != mxCHAR_CLASS) throw RunError("Name the folder as text.");
  try {
    mexhost::graphics::write_figures(text_of(args[0].get()));
  } catch (const std::exception& error) {
    throw RunError(error.what());
  }
  return {};
}

std::vector<Value> imaginary_unit(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 0, 0);
  return {double_scalar(0, 1)};
}

std::vector<Value> pi(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 0, 0);
  return {double_scalar(3.141592653589793)};
}

std::vector<Value> inf(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 0, 0);
  return {double_scalar(std::numeric_limits<double>::infinity())};
}

std::vector<Value> nan(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 0, 0);
  return {double_scalar(std::numeric_limits<double>::quiet_NaN())};
}

template <bool truth>
std::vector<Value> truth_value(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 0, 0);
  return {logical_scalar(truth)};
}

constexpr BuiltinEntry kEntries[] = {
    {"disp", disp}, {"clear", clear},         {"exportfigures", exportfigures},
    {"pi", pi},     {"Inf", inf},             {"NaN", nan},
    {"i", imaginary_unit}, {"j", imaginary_unit}, {"true", truth_value<true>}, {"false", truth_value<false>},
};

}  // namespace

std::span<const BuiltinEntry> session_builtins() { return kEntries; }

}  // namespace mexhost::lang
