// The host's process-wide state, all in one place. libmex's services hold the
// pending interrupt, the console sink, the files being written, the
// host-function table, the language bridge, what they keep of each plug-in and
// the resets of the host's clients;
// libmx, the library below, holds which arrays exist, the open plug-in call and
// the host's own scratch blocks (array_state.h there). Graphics, a client of
// the services, keeps its figures itself and adds its reset to the list here.
// reset_host_state() resets all of it.
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <unordered_map>
#include <vector>

#include "mex_host.h"

namespace mexhost {

// What the host keeps of a plug-in between its calls.
struct PluginRecord {
  ExitHandler at_exit = nullptr;
  int locks = 0;
  bool traps_calls = false;  // mexSetTrapFlag(1): a failed mexCallMATLAB returns 1
};

struct HostState {
  ConsoleSink console;    // empty: standard output
  int console_error = 0;  // errno of the first write to standard output that failed
  Warning last_warning;
  WarningSink warning_sink;  // empty: warnings go to the console
  bool warnings_on = true;   // for the identifiers not in warnings_by_identifier
  std::unordered_map<std::string, bool> warnings_by_identifier;
  std::unordered_map<std::string, HostFunctionEntry> host_functions;
  std::vector<StateReset> client_resets;  // run by every reset, kept by it
  LanguageBridge language;
  std::unordered_map<std::string, PluginRecord> plugins;
  std::vector<std::string> running;  // the plug-ins whose calls are open, innermost last
  // The new files of the writes now open (file_replacement.cpp), read by a
  // signal handler: lock-free, and never reset.
  std::array<std::atomic<const char*>, 16> unfinished_files{};
};

HostState& host_state();

// Inside a plug-in call, a pending interrupt stops the plug-in at its call
// into the host: takes the request and raises "Operation interrupted".
void stop_if_interrupted();

// The running plug-in set the trap flag (mexSetTrapFlag): its failed
// mexCallMATLAB returns 1 instead of ending its call.
bool running_plugin_traps_calls();

}  // namespace mexhost
