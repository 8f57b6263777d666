/* interface_probe(mode, ...): an ordinary C plug-in written against the short
 * names, one mode per use of the interface, some of them misuse that the
 * host must refuse or report. */
#undef NDEBUG /* mxAssert is checked in every build of this fixture */
#include <string.h>

#include "mex.h"

static mxArray *kept; /* a persistent array, between calls */
static int exits;     /* how often the exit handler ran */

static void at_exit(void) {
  ++exits;
  mexPrintf("%s: exit handler ran\n", mexFunctionName());
  mxDestroyArray(kept);
  kept = NULL;
}

static void failing_exit(void) { mexErrMsgTxt("Goodbye failed!"); }

static mxArray *column_sums(const mxArray *a) {
  mwSize m = mxGetM(a), n = mxGetN(a), i, j;
  mxArray *sums = mxCreateDoubleMatrix(1, n, mxREAL);
  double *in = mxGetPr(a), *out = mxGetPr(sums);
  for (j = 0; j < n; ++j)
    for (i = 0; i < m; ++i) out[j] += in[j * m + i];
  return sums;
}

static mxArray *person(void) {
  const char *fields[] = {"name", "age"};
  mxArray *s = mxCreateStructMatrix(1, 2, 2, fields);
  mxSetField(s, 0, "name", mxCreateString("Ada"));
  mxSetFieldByNumber(s, 0, 1, mxCreateDoubleScalar(36));
  mxSetField(s, 1, "name", mxCreateString("Alan"));
  mxAddField(s, "tags");
  mxSetField(s, 1, "tags", mxCreateCellMatrix(1, 0));
  return s;
}

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  char mode[32];
  (void)nlhs;
  if (nrhs < 1 || mxGetString(prhs[0], mode, sizeof mode) != 0) mexErrMsgIdAndTxt("probe:mode", "Mode %s!", "missing");
  if (strcmp(mode, "colsums") == 0) {
    if (nrhs != 2 || !mxIsDouble(prhs[1]) || mxIsComplex(prhs[1]))
      mexErrMsgIdAndTxt("probe:input", "Input must be a real double matrix, not %s!", mxGetClassName(prhs[1]));
    plhs[0] = column_sums(prhs[1]);
  } else if (strcmp(mode, "struct") == 0) {
    plhs[0] = person();
  } else if (strcmp(mode, "remove_field") == 0) {
    mxArray *s = person();
    mxRemoveField(s, mxGetFieldNumber(s, "age"));
    plhs[0] = s;
  } else if (strcmp(mode, "set_data") == 0) {
    mxArray *a = mxCreateDoubleMatrix(0, 0, mxREAL);
    double *block = (double *)mxMalloc(3 * sizeof(double));
    block[0] = 1;
    block[1] = 2;
    block[2] = 3;
    mxSetM(a, 1);
    mxSetN(a, 3);
    mxSetPr(a, block);
    block = (double *)mxRealloc(mxCalloc(1, sizeof(double)), 3 * sizeof(double));
    block[2] = -1;
    mxSetPi(a, block);
    plhs[0] = a;
  } else if (strcmp(mode, "set_foreign_data") == 0) {
    static double outside[4];
    mxArray *a = mxCreateDoubleMatrix(2, 2, mxREAL);
    mxSetPr(a, outside);
  } else if (strcmp(mode, "set_small_data") == 0) {
    mxArray *a = mxCreateDoubleMatrix(2, 2, mxREAL);
    mxSetPr(a, (double *)mxMalloc(8));
  } else if (strcmp(mode, "free_given_data") == 0) {
    mxArray *a = mxCreateDoubleMatrix(1, 1, mxREAL);
    double *block = (double *)mxMalloc(8);
    mxSetPr(a, block);
    mxFree(block);
  } else if (strcmp(mode, "text") == 0) {
    const char *rows[] = {"ab", "c"};
    char *utf8 = mxArrayToUTF8String(prhs[1]);
    mxArray *c = mxCreateCellMatrix(1, 3);
    mxSetCell(c, 0, mxCreateString(utf8));
    mxSetCell(c, 1, mxCreateCharMatrixFromStrings(2, rows));
    mxSetCell(c, 2, mxCreateStringFromNChars(utf8, 1));
    mxFree(utf8);
    plhs[0] = c;
  } else if (strcmp(mode, "destroy_own") == 0) {
    mxArray *c = mxCreateCellMatrix(1, 1);
    mxSetCell(c, 0, mxCreateDoubleScalar(1));
    mxDestroyArray(c);
    mxDestroyArray(mxDuplicateArray(prhs[0]));
  } else if (strcmp(mode, "destroy_arg") == 0) {
    mxDestroyArray((mxArray *)prhs[0]);
  } else if (strcmp(mode, "destroy_stored") == 0) {
    mxArray *c = mxCreateCellMatrix(1, 1);
    mxSetCell(c, 0, mxCreateDoubleScalar(1));
    mxDestroyArray(mxGetCell(c, 0));
    plhs[0] = c;
  } else if (strcmp(mode, "change_arg_shape") == 0) {
    mxSetM((mxArray *)prhs[1], 0);
  } else if (strcmp(mode, "warn") == 0) {
    mexWarnMsgIdAndTxt("probe:warn", "careful with %d", 3);
    mexWarnMsgTxt("and this");
    plhs[0] = mxCreateLogicalScalar(true);
  } else if (strcmp(mode, "warn_with_id") == 0) {
    mexWarnMsgIdAndTxt("probe:careful", "careful with %s", "this");
    plhs[0] = mxCreateLogicalScalar(true);
  } else if (strcmp(mode, "assert") == 0) {
    mxAssert(nrhs == 5, "five arguments");
  } else if (strcmp(mode, "persist") == 0) {
    if (kept == NULL) {
      kept = mxCreateDoubleScalar(0);
      mexMakeArrayPersistent(kept);
      mexAtExit(at_exit);
    }
    mxGetPr(kept)[0] += 1;
    plhs[0] = mxDuplicateArray(kept);
  } else if (strcmp(mode, "exit_fails") == 0) {
    mexLock();
    mexAtExit(failing_exit);
  } else if (strcmp(mode, "exits") == 0) {
    plhs[0] = mxCreateDoubleScalar(exits);
  } else if (strcmp(mode, "lock") == 0) {
    mexLock();
    plhs[0] = mxCreateLogicalScalar(mexIsLocked());
  } else if (strcmp(mode, "unlock") == 0) {
    mexUnlock();
    plhs[0] = mxCreateLogicalScalar(mexIsLocked());
  } else if (strcmp(mode, "name") == 0) {
    plhs[0] = mxCreateString(mexFunctionName());
  } else if (strcmp(mode, "language") == 0) {
    mxArray *in[1], *out[1], *c = mxCreateCellMatrix(1, 4);
    in[0] = mxCreateDoubleMatrix(2, 3, mxREAL);
    mexCallMATLAB(1, out, 1, in, "numel"); /* a built-in */
    mxSetCell(c, 0, out[0]);
    in[0] = mxCreateString("name");
    mexCallMATLAB(1, out, 1, in, "interface_probe"); /* a plug-in: this one, nested */
    mxSetCell(c, 1, out[0]);
    mexEvalString("from_eval = 7;");
    mxSetCell(c, 2, mexGetVariable("caller", "from_eval"));
    mxSetCell(c, 3, mxCreateLogicalScalar(mexGetVariable("base", "no_such_variable") == NULL));
    mexPutVariable("caller", "from_plugin", mxCreateString("put"));
    mexPutVariable("global", "shared", mxCreateDoubleScalar(5));
    if (mxGetScalar(mexGetVariablePtr("global", "shared")) != 5) mexErrMsgTxt("The global is lost!");
    plhs[0] = c;
  } else if (strcmp(mode, "eval_fails") == 0) {
    mexEvalString("nosuch");
  } else if (strcmp(mode, "call_exit") == 0) {
    mexCallMATLAB(0, NULL, 0, NULL, "exit");
  } else if (strcmp(mode, "trap") == 0) {
    mxArray *e = mexCallMATLABWithTrap(0, NULL, 0, NULL, "no_such_function");
    plhs[0] = mxDuplicateArray(mxGetField(e, 0, "message"));
  } else {
    mexErrMsgIdAndTxt("probe:mode", "Unknown mode %s!", mode);
  }
}
