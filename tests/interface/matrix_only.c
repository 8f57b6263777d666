/* A helper source that uses the array interface alone: matrix.h stands on
 * its own. Compiled as C and as C++ with every warning an error. */
#include "matrix.h"

mwSize total_elements(const mxArray *a);

mwSize total_elements(const mxArray *a) {
  const mwSize *dims = mxGetDimensions(a);
  mwSize total = 1;
  mwIndex k;
  for (k = 0; k < mxGetNumberOfDimensions(a); ++k) total *= dims[k];
  return total;
}
