#include "host_state.h"

#include "graphics_host_functions.h"

namespace mexhost {

namespace {

void reset(HostState& state) {
  state.interrupt = false;
  state.console = {};
  state.host_functions.clear();
  for (const graphics::HostFunctionEntry& entry : graphics::host_functions())
    state.host_functions.emplace(entry.name, entry.function);
  state.figures = {};
  state.plugins.clear();
  state.running.clear();
}

}  // namespace

HostState& host_state() {
  static HostState* state = [] {
    static HostState the_state;
    reset(the_state);
    return &the_state;
  }();
  return *state;
}

graphics::FigureRegistry& graphics::figure_registry() { return host_state().figures; }

void reset_host_state() {
  reset_array_state();
  reset(host_state());
}

void request_interrupt() { host_state().interrupt.store(true, std::memory_order_relaxed); }
bool interrupt_requested() { return host_state().interrupt.load(std::memory_order_relaxed); }
bool take_interrupt() { return host_state().interrupt.exchange(false, std::memory_order_relaxed); }

void stop_if_interrupted() {
  if (interrupt_requested() && call_open() && take_interrupt()) raise("Operation interrupted");
}

}  // namespace mexhost
