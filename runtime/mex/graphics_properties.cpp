// Graphics properties read and written by plug-ins. No graphics objects
// exist until the graphics library lands, so every handle is unknown.
#include <string>

#include "call_error.h"
#include "mex.h"

extern "C" const mxArray* mexGet(double /*handle*/, const char* /*property*/) { return nullptr; }

extern "C" int mexSet(double handle, const char* /*property*/, mxArray* /*value*/) {
  mexhost::raise("mexSet: there is no graphics object with handle " + std::to_string(handle) + ".");
}
