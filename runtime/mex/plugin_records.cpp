// What the host keeps of each plug-in between its calls (its exit handler,
// locks and trap flag), and which plug-ins are running now.
#include <algorithm>
#include <string>

#include "host_state.h"
#include "mex.h"
#include "mx_host.h"

namespace mexhost {

namespace {

// Raises unless a plug-in call is open, with function naming the service in the message. The
// reference points into the running stack, so it must not be kept past that entry.
const std::string& running_plugin(const char* function) {
  const auto& running = host_state().running;
  if (running.empty() || !call_open()) raise(std::string(function) + " was called outside a plug-in call.");
  return running.back();
}

// The first use creates the record with its defaults, so even a query such as mexIsLocked leaves
// one behind.
PluginRecord& running_record(const char* function) { return host_state().plugins[running_plugin(function)]; }

}  // namespace

// Unlike running_record, this neither raises nor creates a record: outside a call, or without a
// record, the answer is false.
bool running_plugin_traps_calls() {
  const HostState& state = host_state();
  if (state.running.empty() || !call_open()) return false;
  auto it = state.plugins.find(state.running.back());
  return it != state.plugins.end() && it->second.traps_calls;
}

void enter_plugin(const std::string& name) { host_state().running.push_back(name); }

// Must pair with an earlier enter_plugin, as popping an empty vector is undefined.
void leave_plugin() { host_state().running.pop_back(); }

HostStacks host_stacks() {
  const HostState& state = host_state();
  return {state.language.frames ? state.language.frames() : 0, state.running.size()};
}

// Only shrinks the running stack: with three plug-ins open and a mark of 1, the two innermost go;
// a mark of 3 or more changes nothing.
void drop_host_stacks_to(const HostStacks& mark) {
  HostState& state = host_state();
  if (state.language.drop_frames) state.language.drop_frames(mark.language_frames);
  if (state.running.size() > mark.plugins_running) state.running.resize(mark.plugins_running);
}

// Searches the whole stack, so a plug-in waiting on a nested call counts as running.
bool plugin_running(const std::string& name) {
  const auto& running = host_state().running;
  return std::find(running.begin(), running.end(), name) != running.end();
}

bool plugin_locked(const std::string& name) {
  const auto& plugins = host_state().plugins;
  auto it = plugins.find(name);
  return it != plugins.end() && it->second.locks > 0;
}

// Erases the whole record, locks and trap flag included, so a second call for the same name
// returns null.
ExitHandler take_exit_handler(const std::string& name) {
  auto& plugins = host_state().plugins;
  auto it = plugins.find(name);
  if (it == plugins.end()) return nullptr;
  ExitHandler handler = it->second.at_exit;
  plugins.erase(it);
  return handler;
}

}  // namespace mexhost

extern "C" {

int mexAtExit(void (*handler)(void)) {
  mexhost::running_record("mexAtExit").at_exit = handler;
  return 0;
}

void mexSetTrapFlag(int trap_flag) { mexhost::running_record("mexSetTrapFlag").traps_calls = trap_flag != 0; }

void mexLock(void) { ++mexhost::running_record("mexLock").locks; }

// Locks are counted: after two mexLock calls, one mexUnlock still leaves the plug-in locked.
void mexUnlock(void) {
  mexhost::PluginRecord& record = mexhost::running_record("mexUnlock");
  if (record.locks == 0) mexhost::raise("mexUnlock was called by a plug-in that is not locked.");
  --record.locks;
}

bool mexIsLocked(void) { return mexhost::running_record("mexIsLocked").locks > 0; }

const char* mexFunctionName(void) { return mexhost::running_plugin("mexFunctionName").c_str(); }

void mexMakeArrayPersistent(mxArray* a) { mexhost::make_array_persistent(a); }

void mexMakeMemoryPersistent(void* ptr) { mexhost::make_memory_persistent(ptr); }

}  // extern "C"
