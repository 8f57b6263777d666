// Storing an array into a cell or struct slot. A container owns its
// elements, and one array has one place: an array that already has one (or
// that the open call did not create) is stored as a copy and, inside a
// call, noted as misuse; so no array is ever destroyed twice. No container
// may hold itself.
#pragma once

#include <string>

#include "mx.h"

namespace mexhost {

// Puts value (may be null) into slot of container, which the caller has
// checked the call may change; raises when value is container or holds it.
// The element it replaces is not destroyed: it
// stays the open call's until the call ends, unless returned.
void place_element(mxArray* container, mxArray*& slot, mxArray* value, const char* function);

// An element taken out of its container (a field removed, a shape shrunk):
// inside a call it becomes the call's, destroyed when the call ends unless
// the plug-in returns it; outside one it is destroyed.
void release_element(mxArray* element);

// Where an array that may not take a new place already is, for the finding
// that names it: "an array it made persistent, which it keeps", ...
std::string place_of(const mxArray* a);

}  // namespace mexhost
