// Graphics properties read and written by plug-ins, by handle and name.
#include "graphics_properties.h"
#include "mex.h"
#include "mx_host.h"

extern "C" const mxArray* mexGet(double handle, const char* property) {
  if (property == nullptr) return nullptr;
  return mexhost::graphics::get_property(handle, property);
}

extern "C" int mexSet(double handle, const char* property, mxArray* value) {
  if (property == nullptr) mexhost::raise("mexSet was given no property name.");
  if (value == nullptr) mexhost::raise("mexSet was given no value.");
  mexhost::graphics::set_property(handle, property, value);
  return 0;
}
