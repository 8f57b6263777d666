// Argument checks shared by the interface functions: a null handle, or one
// to an array that no longer exists, is a plug-in fault that raises instead
// of crashing the host.
#pragma once

#include <string>

#include "array.h"
#include "mx_host.h"

namespace mexhost {

inline mxArray* checked(const mxArray* a, const char* function) {
  enter_interface(function);
  if (a == nullptr) raise(std::string(function) + " was given a null array handle.");
  if (!is_live_array(a))
    raise(std::string(function) +
          " was given a handle to an array that does not exist (destroyed, or not made by "
          "this host).");
  return const_cast<mxArray*>(a);
}

}  // namespace mexhost
