// Plug-ins calling the host by name: mexCallMATLAB (through the language's
// bridge, whose resolver decides what the name is; host functions alone when
// no language runs),
// mexEvalString, the workspace functions, and their trapping variants.
#include <string>
#include <utility>
#include <vector>

#include "host_state.h"
#include "mex.h"
#include "mx_host.h"

namespace mexhost {

namespace {

// The plug-in's call stays suspended while the language works for it.
class SuspendedCall {
 public:
  SuspendedCall() { suspend_call(); }
  SuspendedCall(const SuspendedCall&) = delete;
  SuspendedCall& operator=(const SuspendedCall&) = delete;
  ~SuspendedCall() { resume_call(); }
};

const LanguageBridge& bridge() { return host_state().language; }

void call_host_function(const HostFunctionEntry& entry, int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  // Refused before it acts, as the language refuses it.
  if (nlhs > entry.outputs)
    raise("\"" + entry.name + "\" gives " +
          (entry.outputs == 0
               ? std::string("no result")
               : "at most " + std::to_string(entry.outputs) + (entry.outputs == 1 ? " result" : " results")) +
          ", not " + std::to_string(nlhs) + ".");
  // The function may fill slot 0 even when nothing is requested; give it one.
  mxArray* spare = nullptr;
  mxArray** slots = nlhs > 0 ? plhs : &spare;
  entry.function(nlhs, slots, nrhs, prhs);
  // An unrequested answer made inside a plug-in call goes with the call's other
  // temporaries; outside one, nobody else would destroy it.
  if (nlhs == 0 && spare != nullptr && !call_open()) destroy_host_array(spare);
}

void call_language(const std::string& name, int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  std::optional<std::vector<SharedArray>> results;
  {
    SuspendedCall suspended;
    results = bridge().call(name, nlhs, std::span<const mxArray* const>(prhs, static_cast<std::size_t>(nrhs)));
  }
  if (!results) raise("mexCallMATLAB: there is no host function named \"" + name + "\".");
  // Copies made now belong to the plug-in's call; the host's results go.
  for (int i = 0; i < nlhs && static_cast<std::size_t>(i) < results->size(); ++i)
    plhs[i] = mxDuplicateArray((*results)[static_cast<std::size_t>(i)].get());
}

mxArray* exception_struct(const CallError& error) {
  const char* fields[] = {"identifier", "message"};
  mxArray* e = mxCreateStructMatrix_730(1, 1, 2, fields);
  mxSetField_730(e, 0, "identifier", mxCreateString(error.identifier().c_str()));
  mxSetField_730(e, 0, "message", mxCreateString(error.message().c_str()));
  return e;
}

WorkspaceKind workspace_named(const char* workspace, const char* function) {
  const std::string name = workspace == nullptr ? "" : workspace;
  if (name == "caller") return WorkspaceKind::caller;
  if (name == "base") return WorkspaceKind::base;
  if (name == "global") return WorkspaceKind::global;
  raise(std::string(function) + ": the workspace must be \"caller\", \"base\" or \"global\", not \"" + name + "\".");
}

SharedArray variable(const char* workspace, const char* name, const char* function) {
  WorkspaceKind where = workspace_named(workspace, function);
  if (name == nullptr) raise(std::string(function) + " was given no variable name.");
  if (!bridge().get_variable) return nullptr;
  SuspendedCall suspended;
  return bridge().get_variable(where, name);
}

// mexCallMATLAB, which raises on any failure.
void call_by_name(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name) {
  if (name == nullptr) raise("mexCallMATLAB was given no function name.");
  if (nlhs < 0 || nrhs < 0) raise("mexCallMATLAB was given a negative argument count.");
  if (nlhs > 0 && plhs == nullptr) raise("mexCallMATLAB was given no result slots.");
  if (nrhs > 0 && prhs == nullptr) raise("mexCallMATLAB was given no arguments.");
  for (int i = 0; i < nrhs; ++i) {
    if (prhs[i] == nullptr) raise("mexCallMATLAB was given a null argument " + std::to_string(i + 1) + ".");
    if (!is_live_array(prhs[i]))
      raise("mexCallMATLAB was given as argument " + std::to_string(i + 1) +
            " a handle to an array that does not exist.");
  }
  for (int i = 0; i < nlhs; ++i) plhs[i] = nullptr;
  check_call_guards();
  // An array a plug-in of the interleaved layout holds so goes as a copy in
  // the host's layout (the call's, destroyed with it on a failure).
  std::vector<mxArray*> copies, given(prhs, prhs + nrhs);
  for (mxArray*& a : given)
    if (is_interleaved(a)) copies.push_back(a = mxDuplicateArray(a));
  prhs = given.data();
  // With a language, its resolver says what the name is (a host function
  // among the rest); without one, only host functions answer.
  if (bridge().call) {
    call_language(name, nlhs, plhs, nrhs, prhs);
  } else if (const HostFunctionEntry* entry = find_host_function(name)) {
    call_host_function(*entry, nlhs, plhs, nrhs, prhs);
  } else {
    raise("mexCallMATLAB: there is no host function named \"" + std::string(name) + "\".");
  }
  for (mxArray* copy : copies) mxDestroyArray(copy);
  for (int i = 0; i < nlhs; ++i)
    if (plhs[i] == nullptr)
      raise(std::string("\"") + name + "\" gave fewer results than the " + std::to_string(nlhs) + " requested.");
}

}  // namespace

LanguageBridge set_language_bridge(LanguageBridge bridge) {
  return std::exchange(host_state().language, std::move(bridge));
}

}  // namespace mexhost

extern "C" {

int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name) {
  mexhost::stop_if_interrupted();  // an interrupt is no error to trap
  const bool traps = mexhost::running_plugin_traps_calls();
  try {
    mexhost::call_by_name(nlhs, plhs, nrhs, prhs, name);
    return 0;
  } catch (const mexhost::CallError&) {
    if (!traps) throw;
    return 1;
  }
}

mxArray* mexCallMATLABWithTrap(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name) {
  mexhost::stop_if_interrupted();  // an interrupt is no error to trap
  try {
    mexhost::call_by_name(nlhs, plhs, nrhs, prhs, name);
    return nullptr;
  } catch (const mexhost::CallError& error) {
    return mexhost::exception_struct(error);
  }
}

int mexEvalString(const char* statements) {
  mexhost::stop_if_interrupted();
  if (statements == nullptr) mexhost::raise("mexEvalString was given no statements.");
  if (!mexhost::bridge().evaluate) mexhost::raise("mexEvalString: this host runs no language.");
  mexhost::SuspendedCall suspended;
  mexhost::bridge().evaluate(statements);
  return 0;
}

mxArray* mexEvalStringWithTrap(const char* statements) {
  mexhost::stop_if_interrupted();  // an interrupt is no error to trap
  try {
    mexEvalString(statements);
    return nullptr;
  } catch (const mexhost::CallError& error) {
    return mexhost::exception_struct(error);
  }
}

mxArray* mexGetVariable(const char* workspace, const char* name) {
  mexhost::SharedArray value = mexhost::variable(workspace, name, "mexGetVariable");
  return value == nullptr ? nullptr : mxDuplicateArray(value.get());
}

const mxArray* mexGetVariablePtr(const char* workspace, const char* name) {
  return mexhost::hand_out_read_only(mexhost::variable(workspace, name, "mexGetVariablePtr").get());
}

int mexPutVariable(const char* workspace, const char* name, const mxArray* value) {
  mexhost::WorkspaceKind where = mexhost::workspace_named(workspace, "mexPutVariable");
  if (name == nullptr) mexhost::raise("mexPutVariable was given no variable name.");
  if (value == nullptr) mexhost::raise("mexPutVariable was given a null array handle.");
  if (!mexhost::is_live_array(value))
    mexhost::raise("mexPutVariable was given a handle to an array that does not exist.");
  if (!mexhost::bridge().put_variable) mexhost::raise("mexPutVariable: this host runs no language.");
  mexhost::SuspendedCall suspended;
  return mexhost::bridge().put_variable(where, name, value) ? 0 : 1;
}

}  // extern "C"
