// utIsInterruptPending: the Ctrl-C check that long-running plug-ins make
// between steps of their own work. No header declares it: packages declare
// it themselves, in C or in C++ with or without C linkage, so libmex exports
// it under the C name and under the C++ one. It only answers; the request
// stays pending, and the host ends the statement when the plug-in returns
// (or at its next mexPrintf, mexCallMATLAB or mexEvalString).
#include "mex_host.h"

extern "C" __attribute__((visibility("default"))) bool utIsInterruptPending(void) {
  return mexhost::interrupt_requested();
}

// The same function under the C++ name of `bool utIsInterruptPending()`.
__attribute__((visibility("default"))) bool ut_is_interrupt_pending_cxx() __asm__("_Z20utIsInterruptPendingv");
bool ut_is_interrupt_pending_cxx() { return mexhost::interrupt_requested(); }
