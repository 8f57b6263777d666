/*
 * Hands out the array's own imaginary block, not a copy.
 */
#include "imaginary_data.h"

#include "array.h"

namespace mexhost {

void* imaginary_data(const mxArray* a) { return a->imag; }

}  // namespace mexhost
