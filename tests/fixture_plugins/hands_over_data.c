/* hands_over_data(mode, ...): builds its result the ways authors hand an array
 * the data they filled: a block installed with a setter before or after the
 * shape is set, a block grown with mxRealloc, and the misuse of these that
 * the host must report or refuse. Any other mode returns "ok". */
#include <string.h>

#include "mex.h"

/* A real double row whose values are 1, 2, ... */
static mxArray *counting_row(mwSize n) {
  mxArray *a = mxCreateDoubleMatrix(1, n, mxREAL);
  double *pr = mxGetPr(a);
  mwSize i;
  for (i = 0; i < n; ++i) pr[i] = (double)(i + 1);
  return a;
}

static double *filled(size_t n, double first) {
  double *block = (double *)mxMalloc(n * sizeof(double));
  size_t i;
  for (i = 0; i < n; ++i) block[i] = first + (double)i;
  return block;
}

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  char mode[32];
  mxArray *a = NULL;
  (void)nlhs;
  if (nrhs < 1 || mxGetString(prhs[0], mode, sizeof mode) != 0) mexErrMsgTxt("A mode is needed!");
  if (strcmp(mode, "pr_then_shape") == 0) {
    a = mxCreateDoubleMatrix(0, 0, mxREAL);
    mxSetPr(a, filled(3, 1));
    mxSetM(a, 1);
    mxSetN(a, 3);
  } else if (strcmp(mode, "pr_pi_then_dims") == 0) {
    const mwSize dims[] = {3, 1};
    double *pr = (double *)mxCalloc(3, sizeof(double));
    pr[0] = 1;
    pr[1] = 2;
    pr[2] = 3;
    a = mxCreateDoubleMatrix(0, 0, mxREAL);
    mxSetPr(a, pr);
    mxSetPi(a, filled(3, 4));
    mxSetDimensions(a, dims, 2);
  } else if (strcmp(mode, "data_imagdata_then_shape") == 0) {
    float *re = (float *)mxMalloc(2 * sizeof(float)), *im = (float *)mxCalloc(2, sizeof(float));
    re[0] = 1.5f;
    re[1] = 2.5f;
    im[1] = -1;
    a = mxCreateNumericMatrix(0, 0, mxSINGLE_CLASS, mxREAL);
    mxSetData(a, re);
    mxSetImagData(a, im);
    mxSetM(a, 1);
    mxSetN(a, 2);
  } else if (strcmp(mode, "int_data_then_dims") == 0) {
    const mwSize dims[] = {1, 2, 3};
    short *block = (short *)mxMalloc(6 * sizeof(short));
    short i;
    for (i = 0; i < 6; ++i) block[i] = (short)(7 + i);
    a = mxCreateNumericMatrix(0, 0, mxINT16_CLASS, mxREAL);
    mxSetData(a, block);
    mxSetDimensions(a, dims, 3);
  } else if (strcmp(mode, "shrink_then_grow") == 0) {
    a = mxCreateDoubleMatrix(0, 0, mxREAL);
    mxSetPr(a, filled(3, 1));
    mxSetM(a, 1);
    mxSetN(a, 3);
    mxSetN(a, 1);
    mxSetN(a, 3);
  } else if (strcmp(mode, "outgrow") == 0) {
    double *pr = filled(2, 1);
    a = mxCreateDoubleMatrix(0, 0, mxREAL);
    mxSetPr(a, pr);
    mxSetM(a, 1);
    mxSetN(a, 3); /* needs 24 bytes; the block holds 16 */
    pr[1] = 5;    /* still the plug-in's memory until the call ends */
  } else if (strcmp(mode, "realloc_pr") == 0) {
    double *pr;
    a = counting_row(2);
    pr = (double *)mxRealloc(mxGetPr(a), 3 * sizeof(double));
    pr[2] = 3;
    mxSetPr(a, pr);
    mxSetN(a, 3);
  } else if (strcmp(mode, "realloc_pr_shape_first") == 0) {
    double *pr;
    a = counting_row(2);
    pr = (double *)mxRealloc(mxGetPr(a), 3 * sizeof(double));
    pr[2] = 3;
    mxSetN(a, 3);
    mxSetPr(a, pr);
  } else if (strcmp(mode, "realloc_complex") == 0) {
    double *pr, *pi;
    a = mxCreateDoubleMatrix(1, 1, mxCOMPLEX);
    mxGetPr(a)[0] = 1;
    mxGetPi(a)[0] = -1;
    pr = (double *)mxRealloc(mxGetPr(a), 2 * sizeof(double));
    pi = (double *)mxRealloc(mxGetPi(a), 2 * sizeof(double));
    pr[1] = 2;
    pi[1] = -2;
    mxSetPr(a, pr);
    mxSetPi(a, pi);
    mxSetN(a, 2);
  } else if (strcmp(mode, "realloc_int_data") == 0) {
    int *data;
    a = mxCreateNumericMatrix(1, 2, mxINT32_CLASS, mxREAL);
    data = (int *)mxGetData(a);
    data[0] = 1;
    data[1] = 2;
    data = (int *)mxRealloc(data, 3 * sizeof(int));
    data[2] = 3;
    mxSetData(a, data);
    mxSetN(a, 3);
  } else if (strcmp(mode, "realloc_shrink") == 0) {
    a = counting_row(3);
    mxSetN(a, 2);
    mxSetPr(a, (double *)mxRealloc(mxGetPr(a), 2 * sizeof(double)));
  } else if (strcmp(mode, "realloc_unreplaced") == 0) {
    a = counting_row(2);
    ((double *)mxRealloc(mxGetPr(a), 3 * sizeof(double)))[2] = 3;
  } else if (strcmp(mode, "realloc_twice") == 0) {
    a = counting_row(2);
    mxRealloc(mxGetPr(a), 3 * sizeof(double));
    mxRealloc(mxGetPr(a), 3 * sizeof(double)); /* the first moved it already */
  } else if (strcmp(mode, "realloc_argument") == 0) {
    mxRealloc(mxGetPr(prhs[1]), 3 * sizeof(double));
  } else {
    a = mxCreateString("ok");
  }
  plhs[0] = a;
}
