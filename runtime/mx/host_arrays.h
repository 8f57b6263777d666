// What the host's own code (loader, language, graphics, tests) uses beyond
// the plug-in interface: owning handles and whole-array operations.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "mx.h"

namespace mexhost {

// Destroys a host-owned array and all its elements.
void destroy_array(mxArray* a);

struct ArrayDeleter {
  void operator()(mxArray* a) const { destroy_array(a); }
};
using ArrayPtr = std::unique_ptr<mxArray, ArrayDeleter>;

// True while a is an array of this host that has not been destroyed.
bool is_live_array(const mxArray* a);

// A hash of class, shape, data and (recursively) cell contents; equal arrays
// give equal values, and any change to an array almost surely changes it.
std::uint64_t fingerprint(const mxArray* a);

std::vector<std::size_t> dims_of(const mxArray* a);  // its dimension values, first first

const char* class_name(mxClassID class_id);   // "double", "char", "cell", ...
const char* class_name_of(const mxArray* a);  // the name of a's class

}  // namespace mexhost
