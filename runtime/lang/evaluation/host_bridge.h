// The language as the host's services reach it: while a bridge is
// installed, mexCallMATLAB runs the language's functions and plug-ins,
// mexEvalString its statements, and mexGetVariable/mexPutVariable use its
// workspace. Interpreter::language_bridge makes one.
#pragma once

#include <utility>

#include "mex_host.h"

namespace mexhost::lang {

// Installs bridge for its lifetime; the one before comes back after.
class HostBridge {
 public:
  explicit HostBridge(LanguageBridge bridge) : previous_(set_language_bridge(std::move(bridge))) {}
  HostBridge(const HostBridge&) = delete;
  HostBridge& operator=(const HostBridge&) = delete;
  ~HostBridge() { set_language_bridge(std::move(previous_)); }

 private:
  LanguageBridge previous_;
};

}  // namespace mexhost::lang
