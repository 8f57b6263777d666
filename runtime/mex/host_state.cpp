#include "host_state.h"

#include "graphics_host_functions.h"

namespace mexhost {

namespace {

HostState new_host_state() {
  HostState state;
  for (const graphics::HostFunctionEntry& entry : graphics::host_functions())
    state.host_functions.emplace(entry.name, entry.function);
  return state;
}

}  // namespace

HostState& host_state() {
  static HostState state = new_host_state();
  return state;
}

graphics::FigureRegistry& graphics::figure_registry() { return host_state().figures; }

void reset_host_state() {
  reset_array_state();
  host_state() = new_host_state();
}

}  // namespace mexhost
