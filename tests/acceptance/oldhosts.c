/* oldhosts(A): the number of elements of A, from a plug-in that also builds
 * for hosts older than the size types, and takes the fixed-width type names
 * and the C library from the headers. */
#include "mex.h"

#if MX_API_VER < 0x07030000
typedef int mwSize;
typedef int mwIndex;
#endif

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mwSize count;
  real_T *out;
  uint32_T check = 0;
  char *copy;
  (void)nlhs;
  if (nrhs != 1) mexErrMsgTxt("One argument, please!");
  count = mxGetNumberOfElements(prhs[0]);
  copy = (char *)malloc(16); /* stdlib.h through mex.h */
  snprintf(copy, 16, "%u", (unsigned)count);
  check = (uint32_T)atoi(copy);
  free(copy);
  plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
  out = mxGetPr(plhs[0]);
  out[0] = (real64_T)check;
}
