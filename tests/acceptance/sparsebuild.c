/* [S, T] = sparsebuild(A): S, the sparse form of the real double matrix A,
 * built as packages build sparse results: an empty sparse array of room for
 * A's non-zeros, given its shape with mxSetM and mxSetN, then column starts
 * of its own with mxSetJc, and its values block replaced (mxFree of the old,
 * mxSetPr of the new); T = S + S', which the host computes, called through
 * mexCallMATLAB by the operators' symbols. */
#include "mex.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mwSize m, n, i, j, count = 0;
  const double *a;
  double *values;
  mwIndex *ir, *jc;
  mxArray *S, *transposed[1], *sum_in[2];
  if (nrhs != 1 || !mxIsDouble(prhs[0]) || mxIsComplex(prhs[0]) || mxIsSparse(prhs[0]))
    mexErrMsgTxt("Usage: [S, T] = sparsebuild(A), A a real full double matrix");
  m = mxGetM(prhs[0]);
  n = mxGetN(prhs[0]);
  a = mxGetPr(prhs[0]);
  for (i = 0; i < m * n; ++i) count += a[i] != 0;
  S = mxCreateSparse(0, 0, count, mxREAL);
  mxSetM(S, m);
  mxSetN(S, n);
  jc = (mwIndex *)mxCalloc(n + 1, sizeof(mwIndex));
  values = (double *)mxMalloc((count > 0 ? count : 1) * sizeof(double));
  ir = mxGetIr(S);
  count = 0;
  for (j = 0; j < n; ++j) {
    for (i = 0; i < m; ++i)
      if (a[i + j * m] != 0) {
        values[count] = a[i + j * m];
        ir[count++] = i;
      }
    jc[j + 1] = count;
  }
  mxSetJc(S, jc);
  mxFree(mxGetPr(S));
  mxSetPr(S, values);
  plhs[0] = S;
  if (nlhs > 1) {
    mexCallMATLAB(1, transposed, 1, &S, "'");
    sum_in[0] = S;
    sum_in[1] = transposed[0];
    mexCallMATLAB(1, &plhs[1], 2, sum_in, "+");
    mxDestroyArray(transposed[0]);
  }
}
