// counts = tilecount(A, t): how many non-zero elements each t-by-t tile of
// the M-by-N array A holds, as a C++ plug-in of the 32-bit era wrote it: the
// dimensions read into const int *, the result made from an int array, no
// size option in its build line (mexhost-build sees the int sizes and builds
// it for 32-bit sizes). Its own MWSIZE_MAX test keeps the header's types.
#include "mex.h"

#ifndef MWSIZE_MAX
typedef int mwSize;  // never taken: the header has the size types
#endif

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (nrhs != 2 || !mxIsDouble(prhs[0]) || mxGetNumberOfDimensions(prhs[0]) != 2)
    mexErrMsgTxt("Usage: counts = tilecount(A, t), A a double matrix");
  const int *dims = mxGetDimensions(prhs[0]);
  const int t = static_cast<int>(mxGetScalar(prhs[1]));
  if (t < 1) mexErrMsgTxt("The tile size must be at least 1!");
  int out_dims[2] = {(dims[0] + t - 1) / t, (dims[1] + t - 1) / t};
  plhs[0] = mxCreateNumericArray(2, out_dims, mxINT32_CLASS, mxREAL);
  int *counts = static_cast<int *>(mxGetData(plhs[0]));
  const double *a = mxGetPr(prhs[0]);
  for (int j = 0; j < dims[1]; ++j)
    for (int i = 0; i < dims[0]; ++i)
      if (a[i + j * dims[0]] != 0) ++counts[i / t + (j / t) * out_dims[0]];
  (void)nlhs;
}
