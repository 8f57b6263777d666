// Host functions that plug-ins call by name through mexCallMATLAB.
#pragma once

#include <string>

#include "mx.h"

namespace mexhost {

// Same shape as a plug-in's entry: fills plhs[0..max(nlhs,1)) as it can and
// raises on failure. Arrays it creates belong to the calling plug-in's call.
using HostFunction = void (*)(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

// Adds or replaces a host function under name.
void register_host_function(const std::string& name, HostFunction function);
HostFunction find_host_function(const std::string& name);  // null when unknown

}  // namespace mexhost
