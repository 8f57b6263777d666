// Built-ins about help.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "builtins.h"
#include "code_files.h"
#include "errors.h"
#include "mex_host.h"
#include "name_resolver.h"

namespace mexhost::lang {

namespace {

// help: the built-ins by name; help NAME: what the name is (name_resolver.h):
// a variable, where a function was defined, a built-in's forms, a host
// function, or where a plug-in or code file was found on the path (a code
// file's leading comments first).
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
    console_write(text + line + "\nhelp NAME says more about one, or about a plug-in or code file on the path.\n");
    return {};
  }
  const std::string name = text_argument(args[0], "The name");
  switch (resolve_name(ws, name)) {
    case NameKind::variable: console_write(name + " is a variable.\n"); return {};
    case NameKind::function: {
      const CodeFile* file = ws.frame().file;
      const bool local = file != nullptr && file->locals.count(name) != 0;
      console_write(name +
                    (local ? " is a local function of " + file->shown_name : " is a function defined in this session") +
                    ", at line " + std::to_string(find_function(ws, name)->place.line) + ".\n");
      return {};
    }
    case NameKind::builtin:
      console_write("  " + std::string(find_builtin(name)->help) + "\n  " + name + " is a built-in.\n");
      return {};
    case NameKind::host_function:
      if (const std::string& forms = find_host_function(name)->help; !forms.empty()) console_write("  " + forms + "\n");
      console_write("  " + name + " is a function of the host, which plug-ins may also call.\n");
      return {};
    case NameKind::plugin: {
      // Found, not loaded: help runs none of a plug-in's code, and tells where
      // one that cannot be loaded is.
      const std::filesystem::path file = *ws.loader.path().find(name);
      std::error_code error;
      const std::filesystem::path absolute = std::filesystem::absolute(file, error);
      console_write(name + " is a plug-in, found at " + (error ? file : absolute).string() + "\n");
      return {};
    }
    case NameKind::file: {
      // The file's leading comments, as its author wrote them, then where it is.
      const std::shared_ptr<const CodeFile> file =
          read_code_file(ws.code_files, *find_code_file(ws.loader.path(), name));
      std::error_code error;
      const std::filesystem::path absolute = std::filesystem::absolute(file->path, error);
      console_write(file->help + name + (file->main != nullptr ? " is a function file" : " is a script") +
                    ", found at " + (error ? file->path : absolute).string() + "\n");
      return {};
    }
    case NameKind::unknown: break;
  }
  throw RunError("'" + name + "' is neither a function, a built-in nor a plug-in on the path.");
}

constexpr BuiltinEntry kEntries[] = {
    {"help", help, 0, "help name: what a built-in does, or where a plug-in or function comes from"},
};

}  // namespace

std::span<const BuiltinEntry> help_builtins() { return kEntries; }

}  // namespace mexhost::lang
