/* sanitized(n): built with a sanitizer (two plug-ins, one with each), gives
 * n + 1 after writing element n of a 4-element block and adding n to the
 * largest int: AddressSanitizer reports n >= 4, UndefinedBehaviorSanitizer
 * n > 0, on line 19 for n = 1 and on line 21 for any other (it reports each
 * line once). */
#include <limits.h>
#include <stdlib.h>

#include "mex.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  volatile int *block = malloc(4 * sizeof *block);
  volatile int n = (int)mxGetScalar(prhs[0]);
  volatile int largest = INT_MAX;
  volatile int sum;
  (void)nlhs, (void)nrhs;
  block[n] = n;
  if (n == 1)
    sum = largest + n;
  else
    sum = largest + n;
  (void)sum;
  plhs[0] = mxCreateDoubleScalar(n + 1.0);
  free((void *)block);
}
