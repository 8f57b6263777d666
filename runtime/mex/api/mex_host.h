// The host API of libmex: the console and the host-function table, and the
// one reset of the whole host's state. Exported from libmex.so with the
// graphics API (graphics/api/) and libmx's host API (mx_host.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "mx_host.h"

namespace mexhost {

// The host console: everything plug-ins print goes through here.
using ConsoleSink = std::function<void(std::string_view bytes)>;

// Replaces where console output goes (standard output by default); returns the
// sink it replaced. An empty sink restores standard output.
MEXHOST_API ConsoleSink set_console_sink(ConsoleSink sink);
MEXHOST_API void console_write(std::string_view bytes);

// A function plug-ins call by name through mexCallMATLAB. Same shape as a
// plug-in's entry: fills plhs[0..max(nlhs,1)) as it can and raises on
// failure. Arrays it creates belong to the calling plug-in's call.
using HostFunction = void (*)(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

// Adds or replaces a host function under name.
MEXHOST_API void register_host_function(const std::string& name, HostFunction function);
MEXHOST_API HostFunction find_host_function(const std::string& name);  // null when unknown

// Interrupts (Ctrl-C). The program's SIGINT handler calls request_interrupt,
// which is async-signal-safe once the host's state exists (any host call
// makes it); the language and the host's services look at
// the request at their safe points and take it, so that it is acted on once.
MEXHOST_API void request_interrupt();
MEXHOST_API bool interrupt_requested();
MEXHOST_API bool take_interrupt();  // true, and the request cleared, when one was pending

// Puts the whole host back as a new process has it: no call open, the console
// on standard output, only the built-in host functions, no figures, no
// interrupt pending; arrays the
// host holds stay as they are. For tests.
MEXHOST_API void reset_host_state();

}  // namespace mexhost
