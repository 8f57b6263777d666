/* hypotenuse(a, b): sqrt(a^2 + b^2) of two real doubles, element by element;
 * built with no -lm. */
#include <math.h>

#include "mex.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mwSize n, k;
  const double *a, *b;
  double *c;
  (void)nlhs;
  if (nrhs != 2 || !mxIsDouble(prhs[0]) || !mxIsDouble(prhs[1]) ||
      mxGetNumberOfElements(prhs[0]) != mxGetNumberOfElements(prhs[1]))
    mexErrMsgTxt("Two real double arrays of one size, please!");
  n = mxGetNumberOfElements(prhs[0]);
  plhs[0] = mxCreateDoubleMatrix(mxGetM(prhs[0]), mxGetN(prhs[0]), mxREAL);
  a = mxGetPr(prhs[0]);
  b = mxGetPr(prhs[1]);
  c = mxGetPr(plhs[0]);
  for (k = 0; k < n; ++k) c[k] = sqrt(a[k] * a[k] + b[k] * b[k]);
}
