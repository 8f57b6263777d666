#include "name_resolver.h"

#include <filesystem>
#include <map>
#include <string_view>
#include <utility>

namespace mexhost::lang {

namespace {

// The function name calls among those defined: a local function of the
// function file running, else one defined in the session.
Meaning function_meaning(const Workspace& ws, const std::string& name) {
  Meaning m;
  if (const std::shared_ptr<const CodeFile>& file = ws.frames.back().file) {
    if (auto local = file->locals.find(name); local != file->locals.end()) {
      m.function = local->second;
      m.local_to = file;
    }
  }
  if (m.function == nullptr)
    if (auto defined = ws.functions.find(name); defined != ws.functions.end()) m.function = defined->second;
  if (m.function != nullptr) m.kind = NameKind::function;
  return m;
}

constexpr std::string_view kPathExtensions[] = {kPluginExtension, kCodeExtension};

Meaning of_kind(NameKind kind) {
  Meaning m;
  m.kind = kind;
  return m;
}

// Offers each meaning of name to take, in the order of resolution, until take
// returns true. Each test runs only when reached: the path is searched (a
// file system lookup per folder) only for a name nothing earlier claims, so
// a loop calling a built-in touches no file.
template <typename Take>
void offer_meanings(const Workspace& ws, const std::string& name, Take take) {
  if (ws.frames.back().variables.count(name) != 0 && take(of_kind(NameKind::variable))) return;
  if (Meaning function = function_meaning(ws, name); function.kind != NameKind::unknown && take(std::move(function)))
    return;
  if (const BuiltinEntry* entry = find_builtin(name)) {
    Meaning m = of_kind(NameKind::builtin);
    m.builtin = entry;
    if (take(std::move(m))) return;
  }
  if (const HostFunctionEntry* entry = find_host_function(name)) {
    Meaning m = of_kind(NameKind::host_function);
    m.host_function = *entry;
    if (take(std::move(m))) return;
  }
  ws.loader.path().search(name, kPathExtensions, [&](const std::filesystem::path& file, std::size_t extension) {
    Meaning m = of_kind(extension == 0 ? NameKind::plugin : NameKind::file);
    m.file = file;
    return take(std::move(m));
  });
}

}  // namespace

std::vector<NameKind> meanings_of(const Workspace& ws, const std::string& name) {
  std::vector<NameKind> kinds;
  offer_meanings(ws, name, [&](Meaning&& m) {
    kinds.push_back(m.kind);
    return false;
  });
  return kinds;
}

Meaning resolve_name(const Workspace& ws, const std::string& name) {
  Meaning found;
  offer_meanings(ws, name, [&](Meaning&& m) {
    found = std::move(m);
    return true;
  });
  return found;
}

Meaning resolve_function(const Workspace& ws, const std::string& name) {
  Meaning found;
  offer_meanings(ws, name, [&](Meaning&& m) {
    if (m.kind == NameKind::variable) return false;
    found = std::move(m);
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
  for (const std::string& name : ws.loader.path().module_names()) offer(name, resolve_name(ws, name).kind);
  for (const std::string& name : code_file_names(ws.loader.path())) offer(name, resolve_name(ws, name).kind);
  std::vector<VisibleName> visible;
  for (auto& [name, kind] : names) visible.push_back({name, kind});
  return visible;
}

}  // namespace mexhost::lang
