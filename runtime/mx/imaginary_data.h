// The imaginary part of a complex array of any numeric class, which the
// plug-in interface reaches only for double (mxGetPi).
#pragma once

#include "mx.h"

namespace mexhost {

void* imaginary_data(const mxArray* a);  // null for a real array

}  // namespace mexhost
