/* hands_over_data(mode, ...): builds its result the ways authors hand an array
 * the data they filled: a block installed with a setter before or after the
 * shape is set, a block grown with mxRealloc, and the misuse of these that
 * the host must report or refuse. Any other mode returns "ok". */
#include <string.h>

#include "mex.h"
#include "probe_table.h"

/* A real double row whose values are 1, 2, ... */
static mxArray *counting_row(mwSize n) {
  mxArray *a = mxCreateDoubleMatrix(1, n, mxREAL);
  double *pr = mxGetPr(a);
  mwSize i;
  for (i = 0; i < n; ++i) pr[i] = (double)(i + 1);
  return a;
}

/* Returns a block of n doubles counting up from first, so filled(3, 4) holds 4, 5, 6. The block is
   the caller's until a setter such as mxSetPr hands it to an array. */
static double *filled(size_t n, double first) {
  double *block = (double *)mxMalloc(n * sizeof(double));
  size_t i;
  for (i = 0; i < n; ++i) block[i] = first + (double)i;
  return block;
}

static void pr_then_shape(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *a;
  a = mxCreateDoubleMatrix(0, 0, mxREAL);
  /* The array is still 0x0 here, so the block is installed before any shape asks for its bytes.
     The two calls below then lay the row 1 2 3 over it. */
  mxSetPr(a, filled(3, 1));
  mxSetM(a, 1);
  mxSetN(a, 3);
  plhs[0] = a;
}

/* Builds the complex column 1+4i, 2+5i, 3+6i from two blocks, one of mxCalloc and one of mxMalloc,
   and gives them their shape in a single call. */
static void pr_pi_then_dims(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *a;
  const mwSize dims[] = {3, 1};
  double *pr = (double *)mxCalloc(3, sizeof(double));
  pr[0] = 1;
  pr[1] = 2;
  pr[2] = 3;
  a = mxCreateDoubleMatrix(0, 0, mxREAL);
  mxSetPr(a, pr);
  /* The array was created real; installing this second block is what gives it an imaginary part. */
  mxSetPi(a, filled(3, 4));
  mxSetDimensions(a, dims, 2);
  plhs[0] = a;
}

static void data_imagdata_then_shape(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *a;
  float *re = (float *)mxMalloc(2 * sizeof(float)), *im = (float *)mxCalloc(2, sizeof(float));
  re[0] = 1.5f;
  re[1] = 2.5f;
  /* im[0] is left at the zero mxCalloc gave it, so the result is 1.5+0i, 2.5-1i. With mxMalloc it
     would have to be written too. */
  im[1] = -1;
  a = mxCreateNumericMatrix(0, 0, mxSINGLE_CLASS, mxREAL);
  mxSetData(a, re);
  mxSetImagData(a, im);
  mxSetM(a, 1);
  mxSetN(a, 2);
  plhs[0] = a;
}

static void int_data_then_dims(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *a;
  /* 1 * 2 * 3 = 6 elements, exactly the number of shorts in the block, which hold 7 to 12. */
  const mwSize dims[] = {1, 2, 3};
  short *block = (short *)mxMalloc(6 * sizeof(short));
  short i;
  for (i = 0; i < 6; ++i) block[i] = (short)(7 + i);
  a = mxCreateNumericMatrix(0, 0, mxINT16_CLASS, mxREAL);
  mxSetData(a, block);
  mxSetDimensions(a, dims, 3);
  plhs[0] = a;
}

static void shrink_then_grow(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *a;
  a = mxCreateDoubleMatrix(0, 0, mxREAL);
  mxSetPr(a, filled(3, 1));
  mxSetM(a, 1);
  mxSetN(a, 3);
  /* Only the shape shrinks. The block keeps its 24 bytes, so going back to three columns finds 1 2
     3 again. */
  mxSetN(a, 1);
  mxSetN(a, 3);
  plhs[0] = a;
}

static void outgrow(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *a;
  /* pr stays in a variable because it is written through again after the array has received the
     block. */
  double *pr = filled(2, 1);
  a = mxCreateDoubleMatrix(0, 0, mxREAL);
  mxSetPr(a, pr);
  mxSetM(a, 1);
  mxSetN(a, 3); /* needs 24 bytes; the block holds 16 */
  pr[1] = 5;    /* still the plug-in's memory until the call ends */
  plhs[0] = a;
}

static void realloc_pr(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *a;
  double *pr;
  a = counting_row(2);
  /* mxRealloc keeps the values 1 and 2 but may move them, so the pointer it returns must go back
     into the array with mxSetPr. */
  pr = (double *)mxRealloc(mxGetPr(a), 3 * sizeof(double));
  /* The added element holds nothing defined until it is written. */
  pr[2] = 3;
  mxSetPr(a, pr);
  mxSetN(a, 3);
  plhs[0] = a;
}

static void realloc_pr_shape_first(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *a;
  double *pr;
  a = counting_row(2);
  pr = (double *)mxRealloc(mxGetPr(a), 3 * sizeof(double));
  pr[2] = 3;
  /* The same growth as in realloc_pr with the setters swapped: the shape says three columns before
     the new block is in place, so nothing may read the data between these two calls. */
  mxSetN(a, 3);
  mxSetPr(a, pr);
  plhs[0] = a;
}

static void realloc_complex(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *a;
  double *pr, *pi;
  a = mxCreateDoubleMatrix(1, 1, mxCOMPLEX);
  mxGetPr(a)[0] = 1;
  mxGetPi(a)[0] = -1;
  /* The real and imaginary parts are separate blocks, so each is grown and installed on its own
     before the shape widens. The result is 1-1i, 2-2i. */
  pr = (double *)mxRealloc(mxGetPr(a), 2 * sizeof(double));
  pi = (double *)mxRealloc(mxGetPi(a), 2 * sizeof(double));
  pr[1] = 2;
  pi[1] = -2;
  mxSetPr(a, pr);
  mxSetPi(a, pi);
  mxSetN(a, 2);
  plhs[0] = a;
}

static void realloc_int_data(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *a;
  int *data;
  a = mxCreateNumericMatrix(1, 2, mxINT32_CLASS, mxREAL);
  data = (int *)mxGetData(a);
  data[0] = 1;
  data[1] = 2;
  /* Sizes count in int here, 3 * 4 = 12 bytes, to match the int32 class of the array. */
  data = (int *)mxRealloc(data, 3 * sizeof(int));
  data[2] = 3;
  mxSetData(a, data);
  mxSetN(a, 3);
  plhs[0] = a;
}

static void realloc_shrink(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *a;
  a = counting_row(3);
  /* Narrowing the shape first means it never claims more than the block holds while that goes from
     24 to 16 bytes. */
  mxSetN(a, 2);
  mxSetPr(a, (double *)mxRealloc(mxGetPr(a), 2 * sizeof(double)));
  plhs[0] = a;
}

static void realloc_unreplaced(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *a;
  /* The row stays 1x2 throughout: the grown block is used for one store and is not set in the
     array. */
  a = counting_row(2);
  ((double *)mxRealloc(mxGetPr(a), 3 * sizeof(double)))[2] = 3;
  plhs[0] = a;
}

static void realloc_twice(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *a;
  a = counting_row(2);
  mxRealloc(mxGetPr(a), 3 * sizeof(double));
  mxRealloc(mxGetPr(a), 3 * sizeof(double)); /* the first moved it already */
  plhs[0] = a;
}

/* Aims at the data of the second argument, which belongs to the caller, and sets no result. */
static void realloc_argument(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxRealloc(mxGetPr(prhs[1]), 3 * sizeof(double));
}

/* Has no row in the table; mexFunction falls back to it when find_probe returns null. */
static void ok(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) { plhs[0] = mxCreateString("ok"); }

/* A new mode needs only its function and a row here, since the count is taken with sizeof. */
static const NamedProbe probes[] = {
    {"pr_then_shape", pr_then_shape},
    {"pr_pi_then_dims", pr_pi_then_dims},
    {"data_imagdata_then_shape", data_imagdata_then_shape},
    {"int_data_then_dims", int_data_then_dims},
    {"shrink_then_grow", shrink_then_grow},
    {"outgrow", outgrow},
    {"realloc_pr", realloc_pr},
    {"realloc_pr_shape_first", realloc_pr_shape_first},
    {"realloc_complex", realloc_complex},
    {"realloc_int_data", realloc_int_data},
    {"realloc_shrink", realloc_shrink},
    {"realloc_unreplaced", realloc_unreplaced},
    {"realloc_twice", realloc_twice},
    {"realloc_argument", realloc_argument},
};

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  char mode[32];
  Probe probe;
  /* nrhs is tested first so that prhs[0] is read only when it exists. A mode of 32 or more
     characters does not fit the buffer with its terminator and ends in the same error, which does
     not return. */
  if (nrhs < 1 || mxGetString(prhs[0], mode, sizeof mode) != 0) mexErrMsgTxt("A mode is needed!");
  probe = find_probe(probes, sizeof probes / sizeof probes[0], mode);
  (probe != NULL ? probe : ok)(nlhs, plhs, nrhs, prhs);
}
