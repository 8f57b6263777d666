/*
 * Builds the process-wide state on first use and puts it back to starting values on request,
 * calling each client's reset after the host's own fields are cleared.
 */
#include "host_state.h"

namespace mexhost {

namespace {

void reset(HostState& state) {
  take_interrupt();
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
  // Run at once too, so a client starts out reset without waiting for the next reset_host_state().
  client_reset();
}

void reset_host_state() {
  reset_array_state();
  reset(host_state());
}

void stop_if_interrupted() { enter_interface(nullptr); }

}  // namespace mexhost
