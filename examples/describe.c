/* info = describe(A): a struct of what A is: its class name, its size as a
 * row and whether it is complex. Any array in, a struct out, in plain C. */
#include "mex.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  static const char *fields[] = {"class", "size", "complex"};
  if (nrhs != 1) mexErrMsgTxt("One input argument is required!");
  if (nlhs > 1) mexErrMsgTxt("Too many output arguments!");
  const mxArray *a = prhs[0];

  const mwSize ndims = mxGetNumberOfDimensions(a);
  const mwSize *dims = mxGetDimensions(a);
  mxArray *size = mxCreateDoubleMatrix(1, ndims, mxREAL);
  double *size_data = mxGetPr(size);
  for (mwSize k = 0; k < ndims; ++k) size_data[k] = (double)dims[k];

  plhs[0] = mxCreateStructMatrix(1, 1, 3, fields);
  mxSetField(plhs[0], 0, "class", mxCreateString(mxGetClassName(a)));
  mxSetField(plhs[0], 0, "size", size);
  mxSetField(plhs[0], 0, "complex", mxCreateLogicalScalar(mxIsComplex(a)));
}
