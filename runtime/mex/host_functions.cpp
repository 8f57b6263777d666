// The host-function table, which mexCallMATLAB looks in first.
#include <string>

#include "host_state.h"

namespace mexhost {

void register_host_function(const std::string& name, HostFunction function) {
  host_state().host_functions[name] = function;
}

HostFunction find_host_function(const std::string& name) {
  const auto& table = host_state().host_functions;
  auto it = table.find(name);
  return it == table.end() ? nullptr : it->second;
}

}  // namespace mexhost
