/* The separate complex layout, beside cscale's interleaved one:
 *   [re, im] = csplit(Z)     the parts of a complex double Z (mxGetPr, mxGetPi)
 *   Z = csplit(re, im)       the complex array of those parts */
#include <string.h>

#include "mex.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mwSize n = nrhs > 0 ? mxGetNumberOfElements(prhs[0]) : 0;
  if (nrhs == 1 && mxIsDouble(prhs[0]) && mxIsComplex(prhs[0])) {
    plhs[0] = mxCreateDoubleMatrix(mxGetM(prhs[0]), mxGetN(prhs[0]), mxREAL);
    memcpy(mxGetPr(plhs[0]), mxGetPr(prhs[0]), n * sizeof(double));
    if (nlhs > 1) {
      plhs[1] = mxCreateDoubleMatrix(mxGetM(prhs[0]), mxGetN(prhs[0]), mxREAL);
      memcpy(mxGetPr(plhs[1]), mxGetPi(prhs[0]), n * sizeof(double));
    }
  } else if (nrhs == 2 && mxIsDouble(prhs[0]) && mxIsDouble(prhs[1]) && !mxIsComplex(prhs[0]) &&
             !mxIsComplex(prhs[1]) && mxGetNumberOfElements(prhs[1]) == n) {
    plhs[0] = mxCreateDoubleMatrix(mxGetM(prhs[0]), mxGetN(prhs[0]), mxCOMPLEX);
    memcpy(mxGetPr(plhs[0]), mxGetPr(prhs[0]), n * sizeof(double));
    memcpy(mxGetPi(plhs[0]), mxGetPr(prhs[1]), n * sizeof(double));
  } else {
    mexErrMsgTxt("Usage: [re, im] = csplit(Z) or Z = csplit(re, im)");
  }
}
