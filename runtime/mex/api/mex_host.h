// The host API of libmex: the console and the host-function table, and the
// one reset of the whole host's state. Exported from libmex.so with the
// graphics API (graphics/api/) and libmx's host API (mx_host.h).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mx_host.h"

namespace mexhost {

// The host console: everything plug-ins print goes through here.
using ConsoleSink = std::function<void(std::string_view bytes)>;

// Replaces where console output goes (standard output by default); returns the
// sink it replaced. An empty sink restores standard output.
MEXHOST_API ConsoleSink set_console_sink(ConsoleSink sink);
MEXHOST_API void console_write(std::string_view bytes);
// Standard output that cannot be written (a full disk, a closed pipe): the
// errno of the first failed write, which also asks the run to stop, as an
// interrupt does, since all it prints is lost. note_console_error is for the
// program's own writes to standard output (its final flush).
MEXHOST_API void note_console_error(int error);
MEXHOST_API int console_error();  // 0 while every write succeeded

// Warnings, a plug-in's and the language's: shown on the console as
// "Warning: MESSAGE", the latest kept with its identifier (empty when it has
// none), which lastwarn gives. A warning turned off is neither shown nor kept.
struct Warning {
  std::string message;
  std::string identifier;
};
MEXHOST_API void show_warning(const std::string& message, const std::string& identifier = {});
MEXHOST_API Warning last_warning();
MEXHOST_API void set_last_warning(Warning warning);  // lastwarn(message, identifier)
// warning('on'|'off', identifier): turns the warnings of that identifier on or
// off; "all" (or an empty identifier) turns every warning on or off, those
// turned on or off by identifier before included.
MEXHOST_API void set_warning_enabled(const std::string& identifier, bool on);
// Where warnings go instead of the console (a Python session: Python's
// warnings); gives the sink it replaced. An empty sink restores the console.
// The sink must not throw: it runs inside plug-in calls.
using WarningSink = std::function<void(const Warning& warning)>;
MEXHOST_API WarningSink set_warning_sink(WarningSink sink);

// A function plug-ins call by name through mexCallMATLAB. Same shape as a
// plug-in's entry: fills plhs[0..max(nlhs,1)) as it can and raises on
// failure. Arrays it creates belong to the calling plug-in's call.
using HostFunction = void (*)(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

// A host function's entry, with the fields of a built-in's: the most results
// it gives (a call asking for more is refused before it runs) and what help
// NAME says of it (its call forms and what it does).
struct HostFunctionEntry {
  std::string name;
  HostFunction function = nullptr;
  int outputs = 0;
  std::string help;
};

// Adds the entry, or replaces the one of its name.
MEXHOST_API void register_host_function(HostFunctionEntry entry);
// Null when unknown; valid until that name is registered again or the host's
// state is reset.
MEXHOST_API const HostFunctionEntry* find_host_function(const std::string& name);
MEXHOST_API std::vector<std::string> host_function_names();  // every one registered, sorted

// How the services reach the language (mexCallMATLAB of any function the
// language knows, mexEvalString, the workspace functions); the interpreter installs
// it. Each runs with the plug-in's call suspended, so that what it makes
// belongs to the host, and raises CallError when it fails.
enum class WorkspaceKind { caller, base, global };
using SharedArray = std::shared_ptr<const mxArray>;
struct LanguageBridge {
  // The results of the language's function name (at least nlhs, or the
  // answer when nlhs is 0 and there is one), or none when it knows no such name.
  std::function<std::optional<std::vector<SharedArray>>(const std::string& name, int nlhs,
                                                        std::span<const mxArray* const> args)>
      call;
  std::function<void(const std::string& statements)> evaluate;
  std::function<SharedArray(WorkspaceKind where, const std::string& name)> get_variable;  // null when none
  // Stores a copy of value; false when name is not a valid variable name.
  std::function<bool(WorkspaceKind where, const std::string& name, const mxArray* value)> put_variable;
  // The language's call frames now, and the dropping of those past a count.
  std::function<std::size_t()> frames;
  std::function<void(std::size_t count)> drop_frames;
};
// Installs the bridge (an empty one: no language to reach); gives the one it replaced.
MEXHOST_API LanguageBridge set_language_bridge(LanguageBridge bridge);

// The plug-ins now running, innermost last, for mexFunctionName, mexLock and
// mexAtExit; the loader enters one before its entry runs and leaves after.
MEXHOST_API void enter_plugin(const std::string& name);
MEXHOST_API void leave_plugin();
MEXHOST_API bool plugin_running(const std::string& name);  // anywhere in the chain of calls
MEXHOST_API bool plugin_locked(const std::string& name);   // by mexLock, not yet unlocked
// Forgets the plug-in's record and gives its mexAtExit handler (null when
// none), for the loader to run before it unloads the plug-in.
using ExitHandler = void (*)(void);
MEXHOST_API ExitHandler take_exit_handler(const std::string& name);

// How deep the host's stacks are (the language's frames, the plug-ins
// running): taken when a plug-in call begins, so that what a longjmp of its
// plug-in out of a nested call left behind (the skipped call's frames) is
// dropped when it returns.
struct HostStacks {
  std::size_t language_frames = 0;
  std::size_t plugins_running = 0;
};
MEXHOST_API HostStacks host_stacks();
MEXHOST_API void drop_host_stacks_to(const HostStacks& mark);

// Interrupts (request_interrupt and the rest, mx_host.h): inside a plug-in
// call every host function the plug-in calls is a safe point, mexPrintf,
// mexCallMATLAB and mexEvalString among them: it ends the call with the error
// "Operation interrupted".

// Puts the whole host back as a new process has it: no call open, the console
// on standard output, the host-function table emptied, no interrupt pending,
// no plug-in records, no latest warning and warnings on the console, then every client's reset run (graphics: no
// figures, its host functions registered again); arrays the host holds and the language bridge stay as they are. For
// tests.
MEXHOST_API void reset_host_state();

// A client of the services with state of its own (graphics) joins the host:
// client_reset puts that state back as new and registers the client's host
// functions. Runs it now, and again at every reset_host_state().
using StateReset = void (*)();
MEXHOST_API void add_state_reset(StateReset client_reset);

}  // namespace mexhost
