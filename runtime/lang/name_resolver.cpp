#include "name_resolver.h"

#include <map>
#include <string_view>

#include "builtins.h"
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
  if (ws.functions.count(name) != 0 && take(NameKind::function)) return;
  if (find_builtin(name) != nullptr && take(NameKind::builtin)) return;
  if (find_host_function(name) != nullptr && take(NameKind::host_function)) return;
  if (ws.loader.can_find(name)) take(NameKind::plugin);
}

}  // namespace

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
  for (const auto& [name, f] : ws.functions) offer(name, NameKind::function);
  for (std::string_view name : builtin_names()) offer(name, NameKind::builtin);
  for (const std::string& name : host_function_names()) offer(name, NameKind::host_function);
  for (const std::string& name : ws.loader.path().module_names()) offer(name, NameKind::plugin);
  std::vector<VisibleName> visible;
  for (auto& [name, kind] : names) visible.push_back({name, kind});
  return visible;
}

}  // namespace mexhost::lang
