/* sums = colsum(A): the sum of each column of a real double matrix, as a row.
 * Numeric in, numeric out, in plain C. */
#include "mex.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (nrhs != 1) mexErrMsgTxt("One input argument is required!");
  if (nlhs > 1) mexErrMsgTxt("Too many output arguments!");
  const mxArray *a = prhs[0];
  if (!mxIsDouble(a) || mxIsComplex(a) || mxGetNumberOfDimensions(a) != 2)
    mexErrMsgTxt("The input must be a real double matrix!");

  const mwSize m = mxGetM(a), n = mxGetN(a);
  plhs[0] = mxCreateDoubleMatrix(1, n, mxREAL);
  const double *in = mxGetPr(a);
  double *sums = mxGetPr(plhs[0]);
  for (mwSize j = 0; j < n; ++j) {
    double sum = 0.0;
    for (mwSize i = 0; i < m; ++i) sum += in[i + j * m];
    sums[j] = sum;
  }
}
