/* An ordinary plug-in source: it includes mex.h, uses the interface's types
 * and the short names of the sized functions. Compiled as C and as C++ with
 * every warning an error; never linked. */
#include "mex.h"

static double column_sum(const mxArray *a, mwIndex column) {
  const double *values = mxGetPr(a);
  mwSize rows = mxGetM(a);
  double sum = 0;
  mwIndex i;
  for (i = 0; i < rows; ++i) sum += values[column * rows + i];
  return sum;
}

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mwSize n, k;
  mwSignedIndex back = -1;
  const mwSize dims[3] = {1, 2, 3};
  mxChar letters[2];
  mxLogical truth = 1;
  mxClassID classid = mxDOUBLE_CLASS;
  mxComplexity complexity = mxREAL;
  char name[16];
  mxArray *cells;

  (void)nlhs;
  if (nrhs != 1 || !mxIsDouble(prhs[0]) || mxIsComplex(prhs[0])) mexErrMsgTxt("One real double matrix, please!");
  n = mxGetN(prhs[0]);
  plhs[0] = mxCreateDoubleMatrix(1, n, complexity);
  for (k = 0; k < n; ++k) mxGetPr(plhs[0])[k] = column_sum(prhs[0], k);

  cells = mxCreateCellArray(3, dims);
  mxSetCell(cells, 0,
            mxCreateNumericArray(mxGetNumberOfDimensions(prhs[0]), mxGetDimensions(prhs[0]), classid, mxREAL));
  mxSetCell(cells, 1, mxCreateCharArray(2, dims));
  mxSetCell(cells, 2, mxCreateCellMatrix(1, 1));
  (void)mxGetCell(cells, 0);
  (void)mxGetString(mxGetCell(cells, 1), name, sizeof name);
  letters[0] = 'o';
  letters[1] = 'k';
  mexPrintf("%c%c %d %ld\n", (char)letters[0], (char)letters[1], (int)truth, (long)back);
}
