// Built-ins about the variables and what is loaded: clear, who, whos, global,
// persistent.
#include <algorithm>
#include <set>
#include <string>

#include "builtins.h"
#include "display.h"
#include "errors.h"
#include "function_handles.h"
#include "mat_files.h"
#include "mex_host.h"
#include "plugin_path.h"

namespace mexhost::lang {

namespace {

// Unloads plug-ins, so that a rebuilt one runs its new code at its next call;
// says which stay loaded, and why.
void unload_plugins(Workspace& ws, const std::string* name) {
  std::vector<std::string> messages = name == nullptr ? ws.loader.unload_all() : std::vector{ws.loader.unload(*name)};
  for (const std::string& m : messages)
    if (!m.empty()) console_write("Warning: " + m + "\n");
}

// clear: every variable; clear('x', 'y'): those named, variables or plug-ins;
// clear('functions') or clear('mex'): every plug-in (and, for functions,
// those defined in the session); clear('all'): all of these, and the global
// variables.
std::vector<Value> clear(Workspace& ws, std::span<const Value> args, int) {
  if (args.empty()) ws.variables().clear();
  for (const Value& a : args) {
    const std::string name = text_argument(a, "The names to clear");
    if (name == "all") {
      ws.variables().clear();
      ws.globals.clear();
    }
    if (name == "all" || name == "functions") {
      ws.functions.clear();
      ws.persistents.clear();
    }
    if (name == "all" || name == "functions" || name == "mex") {
      unload_plugins(ws, nullptr);
    } else {
      ws.variables().erase(name);
      unload_plugins(ws, &name);
    }
  }
  return {};
}

std::vector<std::string> variable_names(Workspace& ws) {
  std::vector<std::string> names;
  for (const auto& [name, value] : ws.variables()) names.push_back(name);
  return names;
}

// who [NAME ...]: the names of the variables, or of those of them given.
std::vector<Value> who(Workspace& ws, std::span<const Value> args, int nlhs) {
  std::vector<std::string> names = variable_names(ws);
  if (!args.empty()) {
    std::set<std::string> chosen;
    for (const Value& a : args) chosen.insert(text_argument(a, "A variable name"));
    std::erase_if(names, [&](const std::string& name) { return !chosen.contains(name); });
  }
  if (nlhs == 1) {
    const std::size_t dims[2] = {names.size(), 1};
    ArrayPtr out = make_array(mxCELL_CLASS, dims);
    for (std::size_t k = 0; k < names.size(); ++k) mxSetCell_730(out.get(), k, mxCreateString(names[k].c_str()));
    return {share(std::move(out))};
  }
  if (names.empty()) return {};
  std::string text = "Your variables are:\n";
  for (const std::string& name : names) text += name + "  ";
  while (text.back() == ' ') text.pop_back();
  console_write(text + "\n");
  return {};
}

// The bytes of the data a value holds: a cell's and a struct's are those of
// their elements' values; a function handle's, its text as shown (two bytes a
// character, as char holds it) and the values it captured.
std::size_t bytes_of(const mxArray* a) {
  if (a == nullptr) return 0;
  if (const FunctionHandle* h = function_handle_of(a)) {
    std::size_t total = handle_text(*h).size() * sizeof(mxChar);
    for (const auto& [name, value] : h->captured) total += bytes_of(value.get());
    return total;
  }
  if (mxIsSparse(a))  // the values, their row indices and the column starts
    return mxGetNzmax_730(a) * (mxGetElementSize(a) * (mxIsComplex(a) ? 2 : 1) + sizeof(std::size_t)) +
           (mxGetN(a) + 1) * sizeof(std::size_t);
  const std::size_t n = mxGetNumberOfElements(a);
  std::size_t total = 0;
  if (mxIsCell(a)) {
    for (std::size_t i = 0; i < n; ++i) total += bytes_of(mxGetCell_730(a, i));
  } else if (mxIsStruct(a)) {
    const int fields = mxGetNumberOfFields(a);
    for (std::size_t i = 0; i < n; ++i)
      for (int f = 0; f < fields; ++f) total += bytes_of(mxGetFieldByNumber_730(a, i, f));
  } else {
    total = n * mxGetElementSize(a) * (mxIsComplex(a) ? 2 : 1);
  }
  return total;
}

std::string left(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string right(const std::string& text, std::size_t width) {
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

std::string attributes_of(const mxArray* a) {
  if (mxIsSparse(a)) return mxIsComplex(a) ? "sparse, complex" : "sparse";
  return mxIsComplex(a) ? "complex" : "";
}

// whos [NAME ...], whos -file FILE [NAME ...]: the variables of the workspace
// or of a data file, in order, with their sizes, bytes and classes; names
// given choose among them, and one that is not there is left out.
std::vector<Value> whos(Workspace& ws, std::span<const Value> args, int) {
  NamedValues listed(ws.variables().begin(), ws.variables().end());
  std::size_t first_name = 0;
  if (!args.empty() && text_argument(args[0], "A variable name") == "-file") {
    if (args.size() < 2) throw RunError("whos -file takes a data file's name, then the variables' names if any.");
    listed = read_mat_file(data_file_name(file_name_argument(args[1], "The file name")), {});
    first_name = 2;
  }
  if (first_name < args.size()) {
    std::set<std::string> chosen;
    for (std::size_t k = first_name; k < args.size(); ++k) chosen.insert(text_argument(args[k], "A variable name"));
    std::erase_if(listed, [&](const auto& entry) { return !chosen.contains(entry.first); });
  }
  if (listed.empty()) return {};
  std::size_t name_width = 4;
  for (const auto& [name, value] : listed) name_width = std::max(name_width, name.size());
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
                 attributes_of(value.get()));
  console_write(text);
  return {};
}

// global x y, persistent x y: the names share a value with every function
// declaring them global (and with plug-ins, as the global workspace), or keep
// theirs from one call of the function to the next; [] at first.
template <bool persistent>
std::vector<Value> declare_shared(Workspace& ws, std::span<const Value> args, int) {
  const char* name = persistent ? "persistent" : "global";
  if (persistent && ws.frame().function == nullptr) throw RunError("persistent stands only inside a function.");
  const FunctionDefinition* owner = persistent ? ws.frame().function : nullptr;
  for (const Value& a : args) {
    const std::string variable = text_argument(a, std::string("A ") + name + " name");
    if (!is_module_name(variable)) throw RunError("'" + variable + "' is not a variable name.");
    Variables& store = ws.shared_store(owner);
    if (store.count(variable) == 0) store[variable] = empty_double();
    ws.frame().shared[variable] = owner;
    ws.variables()[variable] = store[variable];
  }
  return {};
}

constexpr BuiltinEntry kEntries[] = {
    {"clear", clear, 0, "clear, clear x y, clear('x'): removes variables; clear all: variables and functions too"},
    {"who", who, 1, "who, who NAME ...: the names of the variables; c = who gives them as a cell"},
    {"whos", whos, 0,
     "whos, whos NAME ...: the variables with their sizes, bytes and classes; whos('-file', FILE, NAME ...): a data "
     "file's"},
    {"global", declare_shared<false>, 0, "global x y: the names share one value wherever they are declared global"},
    {"persistent", declare_shared<true>, 0,
     "persistent x: in a function, keeps x from one call to the next; [] at first"},
};

}  // namespace

std::span<const BuiltinEntry> workspace_builtins() { return kEntries; }

}  // namespace mexhost::lang
