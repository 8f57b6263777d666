/* sizes32_probe(mode, ...): a plug-in written for 32-bit sizes, as old ones
 * are (int sizes, int *dims, int *ir), built with MEXHOST_SIZES32; one mode
 * per use of the sized functions, some of them misuse. */
#include <string.h>

#include "mex.h"

/* The values of n ints as a double row. */
static mxArray *row_of(const int *values, int n) {
  mxArray *r = mxCreateDoubleMatrix(1, n, mxREAL);
  double *out = mxGetPr(r);
  int k;
  for (k = 0; k < n; ++k) out[k] = values[k];
  return r;
}

/* Column sums of a sparse double matrix, read through its int indices. */
static mxArray *sparse_column_sums(const mxArray *s) {
  int n = (int)mxGetN(s), j, k;
  int *jc = mxGetJc(s), *ir = mxGetIr(s);
  double *pr = mxGetPr(s);
  mxArray *sums = mxCreateDoubleMatrix(1, n, mxREAL);
  double *out = mxGetPr(sums);
  for (j = 0; j < n; ++j)
    for (k = jc[j]; k < jc[j + 1]; ++k) out[j] += pr[k] * (ir[k] + 1);
  return sums;
}

/* A 4-by-3 sparse matrix made with room for 1 value and grown to 4 the
 * documented way; (2,1) = 1, (4,1) = 2, (1,3) = 3, (3,3) = 4. */
static mxArray *grown_sparse(void) {
  mxArray *s = mxCreateSparse(4, 3, 1, mxREAL);
  int *ir, *jc;
  double *pr;
  mxSetNzmax(s, 4);
  mxSetPr(s, (double *)mxRealloc(mxGetPr(s), 4 * sizeof(double)));
  mxSetIr(s, (int *)mxRealloc(mxGetIr(s), 4 * sizeof(int)));
  pr = mxGetPr(s);
  ir = mxGetIr(s);
  jc = mxGetJc(s);
  pr[0] = 1, pr[1] = 2, pr[2] = 3, pr[3] = 4;
  ir[0] = 1, ir[1] = 3, ir[2] = 0, ir[3] = 2;
  jc[0] = 0, jc[1] = 2, jc[2] = 2, jc[3] = 4;
  return s;
}

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  char mode[32];
  (void)nlhs;
  if (nrhs < 1 || mxGetString(prhs[0], mode, sizeof mode) != 0) mexErrMsgTxt("Mode missing!");
  if (strcmp(mode, "dims") == 0) {
    const int *dims = mxGetDimensions(prhs[1]);
    plhs[0] = row_of(dims, mxGetNumberOfDimensions(prhs[1]));
  } else if (strcmp(mode, "create") == 0) {
    int dims[3] = {2, 3, 4};
    mxArray *a = mxCreateNumericArray(3, dims, mxINT32_CLASS, mxREAL);
    int subs[3] = {1, 2, 3};
    ((int *)mxGetData(a))[mxCalcSingleSubscript(a, 3, subs)] = 7;
    plhs[0] = a;
  } else if (strcmp(mode, "reshape") == 0) {
    int dims[2] = {3, 2};
    mxArray *a = mxCreateDoubleMatrix(1, 6, mxREAL);
    mxSetDimensions(a, dims, 2);
    mxSetN(a, 4);
    if (mxGetDimensions(a)[0] != 3 || mxGetDimensions(a)[1] != 4) mexErrMsgTxt("Shape lost!");
    plhs[0] = a;
  } else if (strcmp(mode, "cells") == 0) {
    const char *fields[] = {"size"};
    mxArray *c = mxCreateCellMatrix(1, 2);
    mxArray *s = mxCreateStructMatrix(1, 1, 1, fields);
    char text[8];
    mxSetField(s, 0, "size", mxCreateDoubleScalar(mxGetNumberOfElements(prhs[1])));
    mxSetCell(c, 0, s);
    mxSetCell(c, 1, mxCreateStringFromNChars("abcdef", 3));
    mxGetString(mxGetCell(c, 1), text, (int)sizeof text);
    if (strcmp(text, "abc") != 0 || mxGetScalar(mxGetField(mxGetCell(c, 0), 0, "size")) < 0)
      mexErrMsgTxt("Cells lost!");
    plhs[0] = c;
  } else if (strcmp(mode, "sparse_sums") == 0) {
    plhs[0] = sparse_column_sums(prhs[1]);
  } else if (strcmp(mode, "sparse_grown") == 0) {
    plhs[0] = grown_sparse();
  } else if (strcmp(mode, "sparse_set_then_fill") == 0) {
    /* The blocks installed first, the indices written through them after. */
    mxArray *s = mxCreateSparseLogicalMatrix(3, 2, 2);
    int *ir = (int *)mxCalloc(2, sizeof(int)), *jc = (int *)mxCalloc(3, sizeof(int));
    mxLogical *v = mxGetLogicals(s);
    mxSetIr(s, ir);
    mxSetJc(s, jc);
    v[0] = 1, v[1] = 1;
    ir[0] = 2, ir[1] = 0;
    jc[0] = 0, jc[1] = 1, jc[2] = 2;
    plhs[0] = s;
  } else if (strcmp(mode, "sparse_widen") == 0) {
    /* Room for more columns installed first, then the shape widened. */
    mxArray *s = mxCreateSparse(2, 1, 2, mxREAL);
    int *jc = (int *)mxCalloc(4, sizeof(int)), *ir = mxGetIr(s);
    double *pr = mxGetPr(s);
    mxSetJc(s, jc);
    jc[0] = 0, jc[1] = 1, jc[2] = 1, jc[3] = 2;
    ir[0] = 0, ir[1] = 1;
    pr[0] = 5, pr[1] = 6;
    mxSetN(s, 3);
    if (mxGetJc(s)[3] != 2) mexErrMsgTxt("Starts lost!");
    plhs[0] = s;
  } else if (strcmp(mode, "sparse_copy") == 0) {
    /* A copy made after writing through the int indices has the values. */
    mxArray *s = grown_sparse();
    plhs[0] = mxDuplicateArray(s);
    mxDestroyArray(s);
  } else if (strcmp(mode, "sparse_ill_formed") == 0) {
    mxArray *s = grown_sparse();
    mxGetIr(s)[1] = -1;
    plhs[0] = s;
  } else if (strcmp(mode, "same_pointer") == 0) {
    plhs[0] = mxCreateLogicalScalar(mxGetIr(prhs[1]) == mxGetIr(prhs[1]) && mxGetJc(prhs[1]) == mxGetJc(prhs[1]) &&
                                    mxGetDimensions(prhs[1]) == mxGetDimensions(prhs[1]));
  } else if (strcmp(mode, "write_arg_ir") == 0) {
    mxGetIr(prhs[1])[0] += 1;
    plhs[0] = mxCreateDoubleScalar(0);
  } else if (strcmp(mode, "nzmax") == 0) {
    plhs[0] = mxCreateDoubleScalar(mxGetNzmax(prhs[1]));
  } else if (strcmp(mode, "ir") == 0) {
    const int *ir = mxGetIr(prhs[1]);
    plhs[0] = ir == NULL ? mxCreateDoubleMatrix(0, 0, mxREAL) : row_of(ir, mxGetNzmax(prhs[1]));
  } else if (strcmp(mode, "negative_size") == 0) {
    plhs[0] = mxCreateDoubleMatrix(-1, 2, mxREAL);
  } else if (strcmp(mode, "negative_dim") == 0) {
    int dims[2] = {2, -3};
    plhs[0] = mxCreateNumericArray(2, dims, mxDOUBLE_CLASS, mxREAL);
  } else if (strcmp(mode, "negative_index") == 0) {
    plhs[0] = mxGetCell(prhs[1], -1);
  } else if (strcmp(mode, "small_ir_block") == 0) {
    mxArray *s = mxCreateSparse(3, 3, 4, mxREAL);
    mxSetIr(s, (int *)mxMalloc(3 * sizeof(int)));
  } else {
    mexErrMsgTxt("Unknown mode!");
  }
}
