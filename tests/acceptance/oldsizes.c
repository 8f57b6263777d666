/* oldsizes(mode, ...): a small graph and array toolbox written the way
 * plug-ins were when sizes were int: dimensions read through int *dims,
 * sparse matrices read and made through int *ir and int *jc. Built with
 * mexhost-build -sizes32.
 *
 *   d = oldsizes('dims', A)           the dimensions of A, as a double row
 *   S = oldsizes('pagesum', A)        the sum of the pages of an M-by-N-by-P double array
 *   [A, B] = oldsizes('edges', E, n)  the n-by-n sparse adjacency of the directed edges
 *                                     in the rows of E (from, to; no repeats), and its
 *                                     transpose, as the host computes it
 *   D = oldsizes('degrees', A)        out-degrees (row 1) and in-degrees (row 2) of a
 *                                     sparse adjacency */
#include <string.h>

#include "mex.h"

static void usage(void) { mexErrMsgTxt("Usage: oldsizes('dims' | 'pagesum' | 'edges' | 'degrees', ...)"); }

static mxArray *dims_of(const mxArray *a) {
  int ndims = mxGetNumberOfDimensions(a);
  const int *dims = mxGetDimensions(a);
  mxArray *out = mxCreateDoubleMatrix(1, ndims, mxREAL);
  double *pr = mxGetPr(out);
  int k;
  for (k = 0; k < ndims; k++) pr[k] = dims[k];
  return out;
}

static mxArray *page_sum(const mxArray *a) {
  const int *dims = mxGetDimensions(a);
  int ndims = mxGetNumberOfDimensions(a);
  int outdims[2], pages, i, p, count;
  double *in, *out;
  mxArray *result;
  if (!mxIsDouble(a) || mxIsComplex(a) || ndims > 3) mexErrMsgTxt("A real double array of up to 3 dimensions!");
  outdims[0] = dims[0];
  outdims[1] = dims[1];
  pages = ndims == 3 ? dims[2] : 1;
  count = dims[0] * dims[1];
  result = mxCreateNumericArray(2, outdims, mxDOUBLE_CLASS, mxREAL);
  in = mxGetPr(a);
  out = mxGetPr(result);
  for (p = 0; p < pages; p++)
    for (i = 0; i < count; i++) out[i] += in[p * count + i];
  return result;
}

static mxArray *adjacency(const mxArray *edges, int n) {
  int k, j, nedges, *ir, *jc, *next;
  double *e, *pr;
  mxArray *a;
  if (!mxIsDouble(edges) || mxGetN(edges) != 2) mexErrMsgTxt("The edges must be a K-by-2 double matrix!");
  nedges = (int)mxGetM(edges);
  e = mxGetPr(edges);
  a = mxCreateSparse(n, n, nedges, mxREAL);
  ir = mxGetIr(a);
  jc = mxGetJc(a);
  pr = mxGetPr(a);
  for (k = 0; k < nedges; k++) {
    int from = (int)e[k], to = (int)e[nedges + k];
    if (from < 1 || from > n || to < 1 || to > n) mexErrMsgTxt("An edge names a node that is not there!");
    jc[to]++; /* column to - 1 gets one more */
  }
  for (j = 0; j < n; j++) jc[j + 1] += jc[j];
  next = (int *)mxCalloc(n, sizeof(int));
  for (j = 0; j < n; j++) next[j] = jc[j];
  for (k = 0; k < nedges; k++) {
    int col = (int)e[nedges + k] - 1, pos = next[col]++;
    int row = (int)e[k] - 1;
    /* rows kept increasing within the column */
    while (pos > jc[col] && ir[pos - 1] > row) {
      ir[pos] = ir[pos - 1];
      pos--;
    }
    ir[pos] = row;
  }
  for (k = 0; k < nedges; k++) pr[k] = 1;
  mxFree(next);
  return a;
}

static mxArray *degrees(const mxArray *a) {
  int n = (int)mxGetN(a), j, k;
  int *ir = mxGetIr(a), *jc = mxGetJc(a);
  mxArray *out;
  double *d;
  if (!mxIsSparse(a) || (int)mxGetM(a) != n) mexErrMsgTxt("A square sparse adjacency, please!");
  out = mxCreateDoubleMatrix(2, n, mxREAL);
  d = mxGetPr(out);
  for (j = 0; j < n; j++) {
    d[2 * j + 1] = jc[j + 1] - jc[j];
    for (k = jc[j]; k < jc[j + 1]; k++) d[2 * ir[k]] += 1;
  }
  return out;
}

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  char mode[16];
  if (nrhs < 2 || mxGetString(prhs[0], mode, sizeof mode) != 0) usage();
  if (strcmp(mode, "dims") == 0) {
    plhs[0] = dims_of(prhs[1]);
  } else if (strcmp(mode, "pagesum") == 0) {
    plhs[0] = page_sum(prhs[1]);
  } else if (strcmp(mode, "edges") == 0) {
    if (nrhs != 3) usage();
    plhs[0] = adjacency(prhs[1], (int)mxGetScalar(prhs[2]));
    if (nlhs > 1) mexCallMATLAB(1, &plhs[1], 1, &plhs[0], "transpose");
  } else if (strcmp(mode, "degrees") == 0) {
    plhs[0] = degrees(prhs[1]);
  } else {
    usage();
  }
}
