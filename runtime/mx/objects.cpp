// The interface's class-object functions, for a host that makes no class
// objects: every array is not one, as the interface defines for such arrays.
// Packages reference them from helpers that most of their plug-ins never
// reach, so they must link and answer.
#include <string>

#include "call_context.h"
#include "checked.h"
#include "mx.h"

using mexhost::checked;

mxArray* mxGetProperty(const mxArray* a, size_t /*index*/, const char* /*name*/) {
  checked(a, "mxGetProperty");
  return nullptr;
}

void mxSetProperty(mxArray* a, size_t /*index*/, const char* name, const mxArray* /*value*/) {
  checked(a, "mxSetProperty");
  mexhost::raise(std::string("mxSetProperty cannot set the property ") + (name != nullptr ? name : "(null)") +
                 ": the array is not a class object (this host makes none).");
}
