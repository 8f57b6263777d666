// Built-ins about help.
#include <filesystem>
#include <optional>
#include <string>

#include "builtins.h"
#include "errors.h"
#include "mex_host.h"

namespace mexhost::lang {

namespace {

// help: the built-ins by name; help NAME: a built-in's forms, or where a
// plug-in was found on the path, or where a function was defined.
std::vector<Value> help(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 0, 1);
  if (args.empty()) {
    std::string text = "Built-in functions:\n";
    std::string line = " ";
    for (std::string_view name : builtin_names()) {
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
    const std::filesystem::path absolute = std::filesystem::absolute(*file, error);
    console_write(name + " is a plug-in, found at " + (error ? *file : absolute).string() + "\n");
    return {};
  }
  throw RunError("'" + name + "' is neither a function, a built-in nor a plug-in on the path.");
}

constexpr BuiltinEntry kEntries[] = {
    {"help", help, 0, "help name: what a built-in does, or where a plug-in or function comes from"},
};

}  // namespace

std::span<const BuiltinEntry> help_builtins() { return kEntries; }

}  // namespace mexhost::lang
