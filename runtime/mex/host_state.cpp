#include "host_state.h"

namespace mexhost {

namespace {

void reset(HostState& state) {
  state.interrupt = false;
  state.console = {};
  state.console_error = 0;
  state.last_warning = {};
  state.warning_sink = {};
  state.warnings_on = true;
  state.warnings_by_identifier.clear();
  state.host_functions.clear();
  state.plugins.clear();
  state.running.clear();
  for (StateReset client_reset : state.client_resets) client_reset();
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

void add_state_reset(StateReset client_reset) {
  host_state().client_resets.push_back(client_reset);
  client_reset();
}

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
