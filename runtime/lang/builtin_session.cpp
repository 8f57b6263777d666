// Built-ins about the session: showing values, the variables, help, the
// format, the timer, figure export, and the constants.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "builtins.h"
#include "display.h"
#include "errors.h"
#include "figure_export.h"
#include "mat_files.h"
#include "mex_host.h"
#include "plugin_path.h"

namespace mexhost::lang {

namespace {

// The text follows ws.format, which the format built-in sets.
std::vector<Value> disp(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  console_write(disp_text(args[0].get(), ws.format));
  return {};
}

// Unloads plug-ins, so that a rebuilt one runs its new code at its next call;
// says which stay loaded, and why.
void unload_plugins(Workspace& ws, const std::string* name) {
  // A null name means every plug-in. Both cases come down to a list of messages, in which an empty
  // one means there is nothing to report.
  std::vector<std::string> messages = name == nullptr ? ws.loader.unload_all() : std::vector{ws.loader.unload(*name)};
  for (const std::string& m : messages)
    if (!m.empty()) console_write("Warning: " + m + "\n");
}

// clear: every variable; clear('x', 'y'): those named, variables or plug-ins;
// clear('functions') or clear('mex'): every plug-in (and, for functions,
// those defined in the session); clear('all'): all of these, and the global
// variables.
std::vector<Value> clear(Workspace& ws, std::span<const Value> args, int) {
  // Without arguments only the variables go; functions, globals and plug-ins stay, as the loop
  // below has nothing to run over.
  if (args.empty()) ws.variables().clear();
  for (const Value& a : args) {
    const std::string name = text_argument(a, "The names to clear");
    if (name == "all") {
      ws.variables().clear();
      ws.globals.clear();
    }
    // Persistent values belong to function definitions (see declare_shared), so they are cleared
    // together with the functions.
    if (name == "all" || name == "functions") {
      ws.functions.clear();
      ws.persistents.clear();
    }
    if (name == "all" || name == "functions" || name == "mex") {
      unload_plugins(ws, nullptr);
    } else {
      // The name may be a variable, a plug-in or both, so both are tried; erasing a variable that
      // does not exist does nothing.
      ws.variables().erase(name);
      unload_plugins(ws, &name);
    }
  }
  return {};
}

// The names come in the order in which ws.variables() is walked; who uses them for both its forms.
std::vector<std::string> variable_names(Workspace& ws) {
  std::vector<std::string> names;
  for (const auto& [name, value] : ws.variables()) names.push_back(name);
  return names;
}

std::vector<Value> who(Workspace& ws, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 0, 0);
  const std::vector<std::string> names = variable_names(ws);
  // The cell is an N-by-1 column. This comes before the test for no names, so c = who still gives
  // a 0-by-1 cell when there are no variables, where plain who prints nothing.
  if (nlhs == 1) {
    const std::size_t dims[2] = {names.size(), 1};
    ArrayPtr out = make_array(mxCELL_CLASS, dims);
    for (std::size_t k = 0; k < names.size(); ++k) mxSetCell_730(out.get(), k, mxCreateString(names[k].c_str()));
    return {share(std::move(out))};
  }
  if (names.empty()) return {};
  std::string text = "Your variables are:\n";
  // Two spaces follow each name, and those after the last are taken off again before the line
  // ends.
  for (const std::string& name : names) text += name + "  ";
  while (text.back() == ' ') text.pop_back();
  console_write(text + "\n");
  return {};
}

// Counts the data alone. A 2-by-3 complex double takes 6 * 8 * 2 = 96 bytes; a cell takes the sum
// of its contents, with 0 for an element never set.
std::size_t bytes_of(const mxArray* a) {
  if (a == nullptr) return 0;
  const std::size_t n = mxGetNumberOfElements(a);
  if (mxGetClassID(a) != mxCELL_CLASS) return n * mxGetElementSize(a) * (mxIsComplex(a) ? 2 : 1);
  std::size_t total = 0;
  for (std::size_t i = 0; i < n; ++i) total += bytes_of(mxGetCell_730(a, i));
  return total;
}

// Fills up with spaces on the right; text longer than the width is kept whole, so a long entry
// pushes its line out of step rather than losing characters.
std::string left(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}
// The same with the spaces in front, for numbers. The test before the subtraction keeps the
// unsigned difference from wrapping round when the text is the longer one.
std::string right(const std::string& text, std::size_t width) {
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

// whos: the variables with their sizes, bytes and classes; whos('-file',
// FILE): those a data file holds, in its order.
std::vector<Value> whos(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 0, 2);
  // Starts as a copy of the session's variables, which the file's replace when '-file' is given;
  // the rest of the function treats both alike.
  NamedValues listed(ws.variables().begin(), ws.variables().end());
  if (!args.empty()) {
    // The count check lets a single argument through, so it is refused here. The size is tested
    // first, which keeps args[1] from being read when it is not there.
    if (args.size() != 2 || text_argument(args[0], "The option") != "-file")
      throw RunError("whos takes no arguments, or '-file' and a data file's name.");
    listed = read_mat_file(data_file_name(text_argument(args[1], "The file name")), {});
  }
  // With nothing to list, not even the header is shown.
  if (listed.empty()) return {};
  // The column is at least as wide as its heading, "Name", which has 4 letters.
  std::size_t name_width = 4;
  for (const auto& [name, value] : listed) name_width = std::max(name_width, name.size());
  // Lays out one line, header or variable, so that the columns agree: the name as wide as the
  // longest, the size in 12, the bytes set right in 9 and the class in 10. Spaces at the end are
  // trimmed, as most lines have no attributes.
  auto line = [&](const std::string& name, const std::string& size, const std::string& bytes, const std::string& c,
                  const std::string& attributes) {
    std::string text =
        "  " + left(name, name_width) + "  " + left(size, 12) + right(bytes, 9) + "  " + left(c, 10) + attributes;
    while (text.back() == ' ') text.pop_back();
    return text + "\n";
  };
  std::string text = line("Name", "Size", "Bytes", "Class", "Attributes");
  for (const auto& [name, value] : listed)
    text += line(name, shape_text(value.get()), std::to_string(bytes_of(value.get())), class_name_of(value.get()),
                 mxIsComplex(value.get()) ? "complex" : "");
  console_write(text);
  return {};
}

// help: the built-ins by name; help NAME: a built-in's forms, or where a
// plug-in was found on the path, or where a function was defined.
std::vector<Value> help(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 0, 1);
  if (args.empty()) {
    std::string text = "Built-in functions:\n";
    std::string line = " ";
    for (std::string_view name : builtin_names()) {
      // Wraps the list at 78 columns, counting the space put before each name. At 73 characters a
      // name of 4 still fits (78), while one of 5 would make 79 and starts a new line.
      if (line.size() + name.size() + 1 > 78) {
        text += line + "\n";
        line = " ";
      }
      line += " " + std::string(name);
    }
    console_write(text + line + "\nhelp NAME says more about one, or about a plug-in on the path.\n");
    return {};
  }
  const std::string name = text_argument(args[0], "The name");
  // The order of the tests decides what a name shared by several things is said to be: a session
  // function first, then a built-in, a host function and last a plug-in on the path.
  if (auto f = ws.functions.find(name); f != ws.functions.end()) {
    console_write(name + " is a function defined in this session, at line " + std::to_string(f->second->place.line) +
                  ".\n");
    return {};
  }
  if (const BuiltinEntry* entry = find_builtin(name)) {
    console_write("  " + std::string(entry->help) + "\n  " + name + " is a built-in.\n");
    return {};
  }
  if (mexhost::find_host_function(name) != nullptr) {
    console_write(name + " is a function of the host, which plug-ins may also call.\n");
    return {};
  }
  // Found, not loaded: help runs none of a plug-in's code, and tells where
  // one that cannot be loaded is.
  if (std::optional<std::filesystem::path> file = ws.loader.path().find(name)) {
    std::error_code error;
    // With an error code the call does not throw; if it fails, the path is shown as it was found.
    const std::filesystem::path absolute = std::filesystem::absolute(*file, error);
    console_write(name + " is a plug-in, found at " + (error ? *file : absolute).string() + "\n");
    return {};
  }
  throw RunError("'" + name + "' is neither a function, a built-in nor a plug-in on the path.");
}

std::vector<Value> format(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 0, 1);
  // format alone goes back to short.
  const std::string style = args.empty() ? "short" : text_argument(args[0], "The format");
  if (style != "short" && style != "long") throw RunError("The format is 'short' or 'long'.");
  // Kept in the workspace, so it holds for the values shown later until format is called again.
  ws.format.long_digits = style == "long";
  return {};
}

std::vector<Value> clc(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 0, 0);
  // Control codes go out only when standard output is a terminal, so that output sent to a file or
  // a pipe has none.
  if (isatty(STDOUT_FILENO)) console_write("\x1b[H\x1b[2J");
  return {};
}

std::vector<Value> tic(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 0, 0);
  // The steady clock never goes back, so setting the system's time does not disturb a measurement.
  // A second tic simply starts again.
  ws.timer = std::chrono::steady_clock::now();
  return {};
}

std::vector<Value> toc(Workspace& ws, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 0, 0);
  // The timer is empty until the first tic, and reading it then would be undefined.
  if (!ws.timer) throw RunError("Start the timer with tic first.");
  // The timer is left running, so several calls of toc all measure from the same tic.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - *ws.timer).count();
  // With a result asked for, the time is returned and nothing is printed.
  if (nlhs == 1) return {double_scalar(seconds)};
  char text[64];
  std::snprintf(text, sizeof text, "Elapsed time is %.6f seconds.\n", seconds);
  console_write(text);
  return {};
}

// The current frame, provided it is a function's: its function is null elsewhere. The word given
// is the name that the error message shows.
Frame& function_frame(Workspace& ws, const char* what) {
  if (ws.frame().function == nullptr) throw RunError(std::string(what) + " stands only inside a function.");
  return ws.frame();
}

std::vector<Value> nargin(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 0, 0);
  // The count comes from the frame of the call, not from the function's definition, so it tells
  // what this call was given.
  return {double_scalar(function_frame(ws, "nargin").inputs)};
}

std::vector<Value> nargout(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 0, 0);
  // Like nargin, but for the number of results this call was asked for.
  return {double_scalar(function_frame(ws, "nargout").outputs)};
}

// exportfigures('DIR'), exportfigures('DIR', 'Resolution', DPI): every open
// figure N as DIR/figureN.png, .svg and .pdf.
std::vector<Value> exportfigures(Workspace&, std::span<const Value> args, int) {
  // Two arguments are refused as well, as they would name an option without its value.
  if (args.size() != 1 && args.size() != 3) throw RunError("exportfigures takes a folder, then 'Resolution' and DPI.");
  if (mxGetClassID(args[0].get()) != mxCHAR_CLASS) throw RunError("Name the folder as text.");
  // Without the 'Resolution' option, the default of ExportOptions stands.
  mexhost::graphics::ExportOptions options;
  if (args.size() == 3) {
    if (mxGetClassID(args[1].get()) != mxCHAR_CLASS || text_of(args[1].get()) != "Resolution")
      throw RunError("exportfigures takes 'Resolution' as its only option.");
    // Class, complexity and count are checked before the value is read, since mxGetPr below is
    // dereferenced as one real double.
    if (!mxIsDouble(args[2].get()) || mxIsComplex(args[2].get()) || mxGetNumberOfElements(args[2].get()) != 1)
      throw RunError("The resolution must be one number of pixels per inch.");
    options.resolution = *mxGetPr(args[2].get());
  }
  try {
    mexhost::graphics::write_figures(text_of(args[0].get()), options);
  } catch (const std::exception& error) {
    throw RunError(error.what());
  }
  return {};
}

// global x y, persistent x y: the names share a value with every function
// declaring them global (and with plug-ins, as the global workspace), or keep
// theirs from one call of the function to the next; [] at first.
template <bool persistent>
std::vector<Value> declare_shared(Workspace& ws, std::span<const Value> args, int) {
  const char* name = persistent ? "persistent" : "global";
  if (persistent && ws.frame().function == nullptr) throw RunError("persistent stands only inside a function.");
  // Null stands for the global workspace; for persistent, the definition of the running function
  // picks a store of its own.
  const FunctionDefinition* owner = persistent ? ws.frame().function : nullptr;
  for (const Value& a : args) {
    const std::string variable = text_argument(a, std::string("A ") + name + " name");
    if (!is_module_name(variable)) throw RunError("'" + variable + "' is not a variable name.");
    Variables& store = ws.shared_store(owner);
    // Only the first declaration makes the []. If one function declares global x and another does
    // so later, the second finds x in the store and leaves its value alone.
    if (store.count(variable) == 0) store[variable] = empty_double();
    // Notes for this frame which store the name belongs to; null again means the global one.
    ws.frame().shared[variable] = owner;
    // The variable takes the stored value at once, replacing any value the name had here before
    // the declaration.
    ws.variables()[variable] = store[variable];
  }
  return {};
}

// exit, exit(status), quit, quit(status): ends the session with the status
// (0 by default, from 0 to 255); the program then runs the plug-ins' exit
// handlers and, at the prompt, writes the history.
std::vector<Value> exit_session(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 0, 2);
  int status = 0;
  // The status and 'force' may come in either order. 'force' is accepted and changes nothing here;
  // of two statuses, the later one counts.
  for (const Value& a : args) {
    if (mxGetClassID(a.get()) == mxCHAR_CLASS) {
      if (text_of(a.get()) != "force") throw RunError("exit takes a status and 'force'.");
      continue;
    }
    const double s = real_scalar_of(a.get(), "The exit status");
    // The range is tested in the negated form so that NaN is refused too. What passes is a whole
    // number that converts to int exactly.
    if (!(s >= 0 && s <= 255) || s != std::floor(s))
      throw RunError("The exit status must be a whole number from 0 to 255.");
    status = static_cast<int>(s);
  }
  // Leaves by an exception, so there is no result and the functions in between are unwound.
  throw ExitRequest{status};
}

std::vector<Value> imaginary_unit(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 0, 0);
  // Real part 0 and imaginary part 1; the table lists this function under both i and j.
  return {double_scalar(0, 1)};
}

std::vector<Value> pi(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 0, 0);
  // These 16 digits are enough to give the double nearest to pi.
  return {double_scalar(3.141592653589793)};
}

std::vector<Value> inf(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 0, 0);
  return {double_scalar(std::numeric_limits<double>::infinity())};
}

std::vector<Value> nan(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 0, 0);
  // NaN differs from itself, so isequal(NaN, NaN) is false.
  return {double_scalar(std::numeric_limits<double>::quiet_NaN())};
}

// true, false, and arrays of them: true(n), true(m, n, ...).
template <bool truth>
std::vector<Value> truth_value(Workspace&, std::span<const Value> args, int) {
  // Without arguments a scalar; with them, size_arguments reads the sizes as it does for zeros.
  if (args.empty()) return {logical_scalar(truth)};
  Dims dims = size_arguments(args);
  ArrayPtr out = make_array(mxLOGICAL_CLASS, dims);
  // Every element is written, for false as well as true: true(2, 3) sets 6 of them, and an empty
  // size none.
  std::fill_n(logical_data(out.get()), mxGetNumberOfElements(out.get()), truth);
  return {share(std::move(out))};
}

// Some functions stand under two names (exit and quit, i and j), so a change to one of these
// changes both. The template pairs, global with persistent and true with false, share their code
// in the same way.
constexpr BuiltinEntry kEntries[] = {
    {"disp", disp, 0, "disp(x): shows x without its name"},
    {"clear", clear, 0, "clear, clear x y, clear('x'): removes variables; clear all: variables and functions too"},
    {"who", who, 1, "who: the names of the variables; c = who gives them as a cell"},
    {"whos", whos, 0, "whos: the variables with their sizes, bytes and classes; whos('-file', FILE): a data file's"},
    {"help", help, 0, "help name: what a built-in does, or where a plug-in or function comes from"},
    {"format", format, 0, "format short, format long: 4 or 15 decimals in what values show"},
    {"global", declare_shared<false>, 0, "global x y: the names share one value wherever they are declared global"},
    {"persistent", declare_shared<true>, 0,
     "persistent x: in a function, keeps x from one call to the next; [] at first"},
    {"exit", exit_session, 0, "exit, exit(status): ends the session with the status, 0 by default"},
    {"quit", exit_session, 0, "quit, quit(status): the same as exit"},
    {"clc", clc, 0, "clc: clears the terminal"},
    {"tic", tic, 1, "tic: starts the timer"},
    {"toc", toc, 1, "toc: the seconds since tic, shown, or given as t = toc"},
    {"nargin", nargin, 1, "nargin: in a function, the number of inputs it was given"},
    {"nargout", nargout, 1, "nargout: in a function, the number of results asked of it"},
    {"exportfigures", exportfigures, 0,
     "exportfigures('DIR'), exportfigures('DIR', 'Resolution', DPI): every open figure N as DIR/figureN.png, .svg "
     "and .pdf"},
    {"pi", pi, 1, "pi: 3.14159..."},
    {"Inf", inf, 1, "Inf: infinity"},
    {"NaN", nan, 1, "NaN: not a number"},
    {"i", imaginary_unit, 1, "i: the imaginary unit"},
    {"j", imaginary_unit, 1, "j: the imaginary unit"},
    {"true", truth_value<true>, 1, "true, true(n), true(m, n, ...): logical 1, or an array of them"},
    {"false", truth_value<false>, 1, "false, false(n), false(m, n, ...): logical 0, or an array of them"},
};

}  // namespace

std::span<const BuiltinEntry> session_builtins() { return kEntries; }

}  // namespace mexhost::lang
