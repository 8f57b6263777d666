/* A plug-in written in C: the interface headers compile as C, and the error
 * call unwinds through C frames built with -fexceptions. */
#include "mex.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  (void)prhs;
  if (nrhs != 0) mexErrMsgTxt("Wrong number of input arguments!");
  if (nlhs > 1) mexErrMsgTxt("Too many output arguments!");
  plhs[0] = mxCreateString("hello");
}
