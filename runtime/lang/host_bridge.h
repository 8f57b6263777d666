// The language as the host's services reach it: while an interpreter lives,
// mexCallMATLAB runs its built-ins and plug-ins, mexEvalString its
// statements, and mexGetVariable/mexPutVariable use its workspace.
#pragma once

#include "mex_host.h"

namespace mexhost::lang {

class Interpreter;

// Installs the bridge to interpreter for its lifetime; the one before comes back after.
class HostBridge {
 public:
  explicit HostBridge(Interpreter& interpreter);
  HostBridge(const HostBridge&) = delete;
  HostBridge& operator=(const HostBridge&) = delete;
  ~HostBridge();

 private:
  LanguageBridge previous_;
};

}  // namespace mexhost::lang
