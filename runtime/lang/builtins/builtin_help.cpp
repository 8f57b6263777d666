// Built-ins about help: help, which.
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

// Where a file found on the path is, as an absolute path when it can be made.
std::string shown_path(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(file, error);
  return (error ? file : absolute).string();
}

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
  const Meaning meaning = resolve_name(ws, name);
  switch (meaning.kind) {
    case NameKind::variable: console_write(name + " is a variable.\n"); return {};
    case NameKind::function:
      console_write(name +
                    (meaning.local_to != nullptr ? " is a local function of " + meaning.local_to->shown_name
                                                 : " is a function defined in this session") +
                    ", at line " + std::to_string(meaning.function->place.line) + ".\n");
      return {};
    case NameKind::builtin:
      console_write("  " + std::string(meaning.builtin->help) + "\n  " + name + " is a built-in.\n");
      return {};
    case NameKind::host_function:
      if (const std::string& forms = meaning.host_function->help; !forms.empty()) console_write("  " + forms + "\n");
      console_write("  " + name + " is a function of the host, which plug-ins may also call.\n");
      return {};
    case NameKind::plugin: {
      // Found, not loaded: help runs none of a plug-in's code, and tells where
      // one that cannot be loaded is.
      console_write(name + " is a plug-in, found at " + shown_path(meaning.file) + "\n");
      return {};
    }
    case NameKind::file: {
      // The file's leading comments, as its author wrote them, then where it is.
      const std::shared_ptr<const CodeFile> file = ws.read_code_file(meaning.file);
      console_write(file->help + name + (file->main != nullptr ? " is a function file" : " is a script") +
                    ", found at " + shown_path(file->path) + "\n");
      return {};
    }
    case NameKind::unknown: break;
  }
  throw RunError("'" + name + "' is neither a function, a built-in nor a plug-in on the path.");
}

// which NAME: what a call of NAME runs, in one line (name_resolver.h): the
// path of a plug-in or code file, else what the name is. w = which(NAME)
// gives the line as text instead.
std::vector<Value> which(Workspace& ws, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 1, 1);
  const std::string name = text_argument(args[0], "The name");
  std::string said;
  const Meaning meaning = resolve_name(ws, name);
  switch (meaning.kind) {
    case NameKind::variable: said = name + " is a variable."; break;
    case NameKind::function:
      said = meaning.local_to != nullptr ? name + " is a local function of " + meaning.local_to->shown_name + "."
                                         : name + " is a function defined in this session.";
      break;
    case NameKind::builtin: said = name + " is a built-in."; break;
    case NameKind::host_function: said = name + " is a function of the host."; break;
    case NameKind::plugin:
    case NameKind::file: said = shown_path(meaning.file); break;
    case NameKind::unknown: said = "'" + name + "' is not found."; break;
  }
  if (nlhs > 0) return {text_row(said)};
  console_write(said + "\n");
  return {};
}

constexpr BuiltinEntry kEntries[] = {
    {"help", help, 0, "help name: what a built-in does, or where a plug-in or function comes from"},
    {"which", which, 1, "which name, w = which(name): the file a call of name runs, or what name is"},
};

}  // namespace

std::span<const BuiltinEntry> help_builtins() { return kEntries; }

}  // namespace mexhost::lang
