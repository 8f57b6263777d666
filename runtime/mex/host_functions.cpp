// The host-function table, and mexCallMATLAB, which calls into it.
#include <string>

#include "host_state.h"
#include "mex.h"

namespace mexhost {

void register_host_function(const std::string& name, HostFunction function) {
  host_state().host_functions[name] = function;
}

HostFunction find_host_function(const std::string& name) {
  const auto& table = host_state().host_functions;
  auto it = table.find(name);
  return it == table.end() ? nullptr : it->second;
}

}  // namespace mexhost

extern "C" int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name) {
  using mexhost::raise;
  if (name == nullptr) raise("mexCallMATLAB was given no function name.");
  mexhost::HostFunction function = mexhost::find_host_function(name);
  if (function == nullptr) raise(std::string("mexCallMATLAB: there is no host function named \"") + name + "\".");
  if (nlhs < 0 || nrhs < 0) raise("mexCallMATLAB was given a negative argument count.");
  if (nlhs > 0 && plhs == nullptr) raise("mexCallMATLAB was given no result slots.");
  if (nrhs > 0 && prhs == nullptr) raise("mexCallMATLAB was given no arguments.");
  for (int i = 0; i < nrhs; ++i)
    if (prhs[i] == nullptr) raise("mexCallMATLAB was given a null argument " + std::to_string(i + 1) + ".");
  // The function may fill slot 0 even when nothing is requested; give it one.
  mxArray* spare = nullptr;
  mxArray** slots = nlhs > 0 ? plhs : &spare;
  for (int i = 0; i < (nlhs > 0 ? nlhs : 1); ++i) slots[i] = nullptr;
  function(nlhs, slots, nrhs, prhs);
  // An unrequested answer made inside a plug-in call goes with the call's other
  // temporaries; outside one, nobody else would destroy it.
  if (nlhs == 0 && spare != nullptr && !mexhost::call_open()) mexhost::destroy_array(spare);
  for (int i = 0; i < nlhs; ++i)
    if (plhs[i] == nullptr)
      raise(std::string("Host function \"") + name + "\" gave fewer results than the " + std::to_string(nlhs) +
            " requested.");
  return 0;
}
