/* replaces_parts(probe, ...): replaces a part of an array it made the way
 * authors are told to, freeing or destroying the old part and installing a
 * new one in either order; and the misuse of it that the host must still
 * report (a part freed and never replaced, an argument's part, one block
 * installed twice). */
#include "mex.h"
#include "probe_table.h"

/* A scratch block of n doubles: first, first + 1, ... */
static double *counting(mwSize n, double first) {
  double *block = (double *)mxMalloc(n * sizeof(double));
  mwSize i;
  for (i = 0; i < n; ++i) block[i] = first + (double)i;
  return block;
}

/* A 1-by-n double row of zeros. */
static mxArray *row(mwSize n) { return mxCreateDoubleMatrix(1, n, mxREAL); }

static void free_then_set_pr(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *a = row(3);
  mxFree(mxGetPr(a));
  mxSetPr(a, counting(3, 1));
  plhs[0] = a;
}

static void set_then_free_pr(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *a = row(3);
  double *old = mxGetPr(a);
  mxSetPr(a, counting(3, 1));
  mxFree(old);
  plhs[0] = a;
}

/* The imaginary part of a complex row, and the data of an int32 row. */
static void free_then_set_pi_and_data(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *z = mxCreateDoubleMatrix(1, 2, mxCOMPLEX);
  mxArray *k = mxCreateNumericMatrix(1, 2, mxINT32_CLASS, mxREAL);
  int *ints = (int *)mxMalloc(2 * sizeof(int));
  ints[0] = 7, ints[1] = 8;
  mxFree(mxGetPi(z));
  mxSetPi(z, counting(2, 5));
  mxFree(mxGetData(k));
  mxSetData(k, ints);
  plhs[0] = z;
  plhs[1] = k;
}

/* A 3-by-2 sparse [1 0; 0 0; 0 2] whose index blocks are replaced, ir before, jc after. */
static void replace_index_blocks(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *s = mxCreateSparse(3, 2, 2, mxREAL);
  mwIndex *ir = (mwIndex *)mxMalloc(2 * sizeof(mwIndex));
  mwIndex *jc = (mwIndex *)mxMalloc(3 * sizeof(mwIndex));
  mwIndex *old_jc = mxGetJc(s);
  ir[0] = 0, ir[1] = 2;
  jc[0] = 0, jc[1] = 1, jc[2] = 2;
  mxFree(mxGetIr(s));
  mxSetIr(s, ir);
  mxSetJc(s, jc);
  mxFree(old_jc);
  mxGetPr(s)[0] = 1, mxGetPr(s)[1] = 2;
  plhs[0] = s;
}

/* A sparse array made empty and completed in the order packages use: the
 * shape first, then the column starts it needs. */
static void complete_sparse(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *s = mxCreateSparse(0, 0, 3, mxREAL);
  mwIndex *jc = (mwIndex *)mxCalloc(4, sizeof(mwIndex));
  double *pr = mxGetPr(s);
  mwIndex *ir = mxGetIr(s);
  if (pr == NULL || ir == NULL || mxGetNzmax(s) != 3) mexErrMsgTxt("An empty sparse array has blocks of its nzmax!");
  mxSetM(s, 2);
  mxSetN(s, 3);
  jc[1] = 1, jc[2] = 1, jc[3] = 3;
  mxSetJc(s, jc);
  pr[0] = 4, pr[1] = 5, pr[2] = 6;
  ir[0] = 1, ir[1] = 0, ir[2] = 1;
  plhs[0] = s;
}

/* Cells and fields: the old element destroyed before the new one goes in, or after. */
static void replace_elements(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const char *names[] = {"f"};
  mxArray *c = mxCreateCellMatrix(1, 2);
  mxArray *s = mxCreateStructMatrix(1, 1, 1, names);
  mxArray *old;
  mxSetCell(c, 0, mxCreateString("old"));
  mxSetCell(c, 1, mxCreateString("old"));
  mxSetField(s, 0, "f", mxCreateString("old"));
  mxDestroyArray(mxGetCell(c, 0));
  mxSetCell(c, 0, mxCreateString("first"));
  old = mxGetCell(c, 1);
  mxSetCell(c, 1, mxCreateString("second"));
  mxDestroyArray(old);
  mxDestroyArray(mxGetField(s, 0, "f"));
  mxSetField(s, 0, "f", mxCreateDoubleScalar(3));
  plhs[0] = c;
  plhs[1] = s;
}

static void free_unreplaced(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *a = row(2);
  mxFree(mxGetPr(a));
  plhs[0] = a;
}

static void free_twice(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *a = row(2);
  mxFree(mxGetPr(a));
  mxFree(mxGetPr(a));
  mxSetPr(a, counting(2, 1));
  plhs[0] = a;
}

static void destroy_unreplaced(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *c = mxCreateCellMatrix(1, 2);
  mxSetCell(c, 1, mxCreateString("gone"));
  mxDestroyArray(mxGetCell(c, 1));
  plhs[0] = c;
}

static void shape_without_starts(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *s = mxCreateSparse(0, 0, 1, mxREAL);
  mxSetM(s, 2);
  mxSetN(s, 4);
  plhs[0] = s;
}

static void free_argument_data(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxFree(mxGetPr(prhs[1]));
  plhs[0] = row(1);
}

static void destroy_argument_element(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxDestroyArray(mxGetCell(prhs[1], 0));
  plhs[0] = row(1);
}

static void install_twice(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *a = row(2), *b = row(2);
  double *block = counting(2, 1);
  mxSetPr(a, block);
  mxSetPr(b, block);
  plhs[0] = a;
}

static const NamedProbe probes[] = {
    {"free_then_set_pr", free_then_set_pr},
    {"set_then_free_pr", set_then_free_pr},
    {"free_then_set_pi_and_data", free_then_set_pi_and_data},
    {"replace_index_blocks", replace_index_blocks},
    {"complete_sparse", complete_sparse},
    {"replace_elements", replace_elements},
    {"free_unreplaced", free_unreplaced},
    {"free_twice", free_twice},
    {"destroy_unreplaced", destroy_unreplaced},
    {"shape_without_starts", shape_without_starts},
    {"free_argument_data", free_argument_data},
    {"destroy_argument_element", destroy_argument_element},
    {"install_twice", install_twice},
};

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  char name[32];
  Probe probe;
  if (nrhs < 1 || mxGetString(prhs[0], name, sizeof name) != 0) mexErrMsgTxt("A probe name is needed!");
  probe = find_probe(probes, sizeof probes / sizeof probes[0], name);
  if (probe == NULL) mexErrMsgTxt("No such probe!");
  probe(nlhs, plhs, nrhs, prhs);
}
