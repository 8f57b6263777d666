/* [lo, hi, avg] = minmaxmean(x): the least, greatest and mean element of a
 * real double array. Fills all three outputs whatever the caller asks for. */
#include "mex.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mwSize n, k;
  const double *x;
  double lo, hi, sum;
  (void)nlhs;
  if (nrhs != 1 || !mxIsDouble(prhs[0]) || mxIsComplex(prhs[0]) || mxGetNumberOfElements(prhs[0]) == 0)
    mexErrMsgTxt("One nonempty real double array, please!");
  n = mxGetNumberOfElements(prhs[0]);
  x = mxGetPr(prhs[0]);
  lo = hi = sum = x[0];
  for (k = 1; k < n; ++k) {
    if (x[k] < lo) lo = x[k];
    if (x[k] > hi) hi = x[k];
    sum += x[k];
  }
  plhs[0] = mxCreateDoubleScalar(lo);
  plhs[1] = mxCreateDoubleScalar(hi);
  plhs[2] = mxCreateDoubleScalar(sum / (double)n);
}
