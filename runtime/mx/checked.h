// Argument checks shared by the interface functions: a null handle is a
// plug-in fault that raises instead of crashing the host.
#pragma once

#include <string>

#include "array.h"
#include "call_error.h"

namespace mexhost {

inline mxArray* checked(const mxArray* a, const char* function) {
  if (a == nullptr) raise(std::string(function) + " was given a null array handle.");
  return const_cast<mxArray*>(a);
}

}  // namespace mexhost
