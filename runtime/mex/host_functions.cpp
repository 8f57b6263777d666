// The host-function table, which mexCallMATLAB looks in first.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host_state.h"

namespace mexhost {

void register_host_function(HostFunctionEntry entry) {
  // Copied before entry is moved into the table, so the key does not depend on a moved-from entry.
  std::string name = entry.name;
  host_state().host_functions[std::move(name)] = std::move(entry);
}

// The pointer leads into the table: later insertions leave it valid, a reset does not.
const HostFunctionEntry* find_host_function(const std::string& name) {
  const auto& table = host_state().host_functions;
  auto it = table.find(name);
  return it == table.end() ? nullptr : &it->second;
}

std::vector<std::string> host_function_names() {
  std::vector<std::string> names;
  for (const auto& [name, function] : host_state().host_functions) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace mexhost
