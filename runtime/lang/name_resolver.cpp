#include "name_resolver.h"

#include <map>
#include <string_view>

#include "builtins.h"
#include "mex_host.h"

namespace mexhost::lang {

std::vector<NameKind> meanings_of(const Workspace& ws, const std::string& name) {
  std::vector<NameKind> kinds;
  if (ws.frames.back().variables.count(name) != 0) kinds.push_back(NameKind::variable);
  if (ws.functions.count(name) != 0) kinds.push_back(NameKind::function);
  if (find_builtin(name) != nullptr) kinds.push_back(NameKind::builtin);
  if (find_host_function(name) != nullptr) kinds.push_back(NameKind::host_function);
  if (ws.loader.can_find(name)) kinds.push_back(NameKind::plugin);
  return kinds;
}

NameKind resolve_name(const Workspace& ws, const std::string& name) {
  const std::vector<NameKind> kinds = meanings_of(ws, name);
  return kinds.empty() ? NameKind::unknown : kinds.front();
}

NameKind resolve_function(const Workspace& ws, const std::string& name) {
  for (NameKind kind : meanings_of(ws, name))
    if (kind != NameKind::variable) return kind;
  return NameKind::unknown;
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
