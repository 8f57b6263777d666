#include "name_resolver.h"

#include <filesystem>
#include <map>
#include <string_view>

#include "builtins.h"
#include "code_files.h"
#include "mex_host.h"

namespace mexhost::lang {

namespace {

// Offers each meaning of name to take, in the order of resolution, until take
// returns true. Each test runs only when reached: a plug-in is looked for on
// the path (a file system lookup per folder) only for a name nothing earlier
// claims, so a loop calling a built-in touches no file.
template <typename Take>
void offer_meanings(const Workspace& ws, const std::string& name, Take take) {
  if (ws.frames.back().variables.count(name) != 0 && take(NameKind::variable)) return;
  if (find_function(ws, name) != nullptr && take(NameKind::function)) return;
  if (find_builtin(name) != nullptr && take(NameKind::builtin)) return;
  if (find_host_function(name) != nullptr && take(NameKind::host_function)) return;
  bool plugin = false, file = false;
  for (const std::filesystem::path& folder : ws.loader.path().folders()) {
    if (!plugin && PluginPath::find_in(folder, name)) {
      plugin = true;
      if (take(NameKind::plugin)) return;
    }
    if (!file && find_code_file(folder, name)) {
      file = true;
      if (take(NameKind::file)) return;
    }
  }
}

}  // namespace

std::shared_ptr<const FunctionDefinition> find_function(const Workspace& ws, const std::string& name) {
  if (const CodeFile* file = ws.frames.back().file.get()) {
    auto local = file->locals.find(name);
    if (local != file->locals.end()) return local->second;
  }
  auto defined = ws.functions.find(name);
  return defined == ws.functions.end() ? nullptr : defined->second;
}

std::vector<NameKind> meanings_of(const Workspace& ws, const std::string& name) {
  std::vector<NameKind> kinds;
  offer_meanings(ws, name, [&](NameKind kind) {
    kinds.push_back(kind);
    return false;
  });
  return kinds;
}

NameKind resolve_name(const Workspace& ws, const std::string& name) {
  NameKind found = NameKind::unknown;
  offer_meanings(ws, name, [&](NameKind kind) {
    found = kind;
    return true;
  });
  return found;
}

NameKind resolve_function(const Workspace& ws, const std::string& name) {
  NameKind found = NameKind::unknown;
  offer_meanings(ws, name, [&](NameKind kind) {
    if (kind == NameKind::variable) return false;
    found = kind;
    return true;
  });
  return found;
}

std::vector<VisibleName> visible_names(const Workspace& ws) {
  // Offered in the order of resolution, so that the first kind kept wins.
  std::map<std::string, NameKind> names;
  auto offer = [&](std::string_view name, NameKind kind) { names.emplace(std::string(name), kind); };
  for (const auto& [name, value] : ws.frames.back().variables) offer(name, NameKind::variable);
  if (const CodeFile* file = ws.frames.back().file.get())
    for (const auto& [name, f] : file->locals) offer(name, NameKind::function);
  for (const auto& [name, f] : ws.functions) offer(name, NameKind::function);
  for (std::string_view name : builtin_names()) offer(name, NameKind::builtin);
  for (const std::string& name : host_function_names()) offer(name, NameKind::host_function);
  // On the path a plug-in and a code file may share a name: the folders' order decides.
  for (const std::string& name : ws.loader.path().module_names()) offer(name, resolve_name(ws, name));
  for (const std::string& name : code_file_names(ws.loader.path())) offer(name, resolve_name(ws, name));
  std::vector<VisibleName> visible;
  for (auto& [name, kind] : names) visible.push_back({name, kind});
  return visible;
}

}  // namespace mexhost::lang
