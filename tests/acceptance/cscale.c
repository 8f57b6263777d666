/* cscale(mode, ...): written for the interleaved complex layout and built
 * with mexhost-build -interleaved; its complex data is read and written as
 * pairs (mxComplexDouble).
 *
 *   Z = cscale('scale', X, s)   X times the complex scalar s, X real or complex
 *   Z = cscale('twice', X)      2 * X, computed by the host through mexCallMATLAB
 *                               on a complex array of its own, whose pairs it reads after
 *   R = cscale('real', X)       X with its imaginary parts dropped (mxMakeArrayReal)
 *   cscale('pr', X)             mxGetPr of a complex X: the layout's refusal */
#include <string.h>

#include "mex.h"

#if !MX_HAS_INTERLEAVED_COMPLEX
#error cscale is written for the interleaved complex layout
#endif

static mxArray *complex_copy(const mxArray *x) {
  mxArray *z = mxDuplicateArray(x);
  if (!mxIsComplex(z) && !mxMakeArrayComplex(z)) mexErrMsgTxt("A double array is needed!");
  return z;
}

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  char mode[8];
  mxComplexDouble *z, s;
  mwSize i, n;
  (void)nlhs;
  if (nrhs < 2 || mxGetString(prhs[0], mode, sizeof mode) != 0 || !mxIsDouble(prhs[1]))
    mexErrMsgTxt("Usage: cscale(mode, X, ...) with X double");
  n = mxGetNumberOfElements(prhs[1]);
  if (strcmp(mode, "scale") == 0) {
    if (nrhs != 3 || !mxIsDouble(prhs[2]) || mxGetNumberOfElements(prhs[2]) != 1) mexErrMsgTxt("A scalar s is needed!");
    s.real = mxGetScalar(prhs[2]);
    s.imag = mxIsComplex(prhs[2]) ? mxGetComplexDoubles(prhs[2])[0].imag : 0;
    plhs[0] = complex_copy(prhs[1]);
    z = mxGetComplexDoubles(plhs[0]);
    for (i = 0; i < n; ++i) {
      const double re = z[i].real * s.real - z[i].imag * s.imag;
      z[i].imag = z[i].real * s.imag + z[i].imag * s.real;
      z[i].real = re;
    }
  } else if (strcmp(mode, "twice") == 0) {
    mxArray *in[2], *out[1];
    in[0] = complex_copy(prhs[1]);
    in[1] = mxCreateDoubleScalar(2);
    z = mxGetComplexDoubles(in[0]);
    mexCallMATLAB(1, out, 2, in, "*");
    if (z != mxGetComplexDoubles(in[0])) mexErrMsgTxt("The pairs moved during the call!");
    plhs[0] = out[0];
  } else if (strcmp(mode, "real") == 0) {
    plhs[0] = mxDuplicateArray(prhs[1]);
    mxMakeArrayReal(plhs[0]);
  } else if (strcmp(mode, "pr") == 0) {
    plhs[0] = mxCreateDoubleScalar(mxGetPr(prhs[1])[0]);
  } else {
    mexErrMsgTxt("Unknown mode!");
  }
}
