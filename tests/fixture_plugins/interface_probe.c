/* interface_probe(mode, ...): an ordinary C plug-in written against the short
 * names, one mode per use of the interface, some of them misuse that the
 * host must refuse or report. */
#undef NDEBUG /* mxAssert is checked in every build of this fixture */
#include <string.h>

#include "mex.h"
#include "probe_table.h"

/* NULL means that no array is held: persist creates one then, and at_exit goes back to that state. */
static mxArray *kept; /* a persistent array, between calls */
static int exits;     /* how often the exit handler ran */

/* Registered by persist when it creates kept. A persistent array is not destroyed at the end of a
   call, so this handler has to do it. */
static void at_exit(void) {
  ++exits;
  mexPrintf("%s: exit handler ran\n", mexFunctionName());
  mxDestroyArray(kept);
  /* Without this reset a later persist in the same loaded library would use the destroyed array
     instead of making a new one. */
  kept = NULL;
}

/* Raises an error from inside an exit handler; exit_fails registers it. */
static void failing_exit(void) { mexErrMsgTxt("Goodbye failed!"); }

static mxArray *column_sums(const mxArray *a) {
  /* For more than two dimensions mxGetN multiplies all those after the first, so a 2x3x4 input
     gives 12 sums. */
  mwSize m = mxGetM(a), n = mxGetN(a), i, j;
  mxArray *sums = mxCreateDoubleMatrix(1, n, mxREAL);
  double *in = mxGetPr(a), *out = mxGetPr(sums);
  /* Data is stored column by column. For [1 2; 3 4] it is 1 3 2 4, so j = 1 adds in[2] and in[3],
     giving 6. The sums start from the zeros mxCreateDoubleMatrix fills in, and an input without
     rows leaves them at zero. */
  for (j = 0; j < n; ++j)
    for (i = 0; i < m; ++i) out[j] += in[j * m + i];
  return sums;
}

/* Builds a 1x2 struct array with gaps on purpose: the second element gets no age and the first no
   tags. */
static mxArray *person(void) {
  const char *fields[] = {"name", "age"};
  mxArray *s = mxCreateStructMatrix(1, 2, 2, fields);
  mxSetField(s, 0, "name", mxCreateString("Ada"));
  /* Field numbers count from zero, so 1 is "age". */
  mxSetFieldByNumber(s, 0, 1, mxCreateDoubleScalar(36));
  mxSetField(s, 1, "name", mxCreateString("Alan"));
  /* The new field goes last, as number 2, and exists in both elements. */
  mxAddField(s, "tags");
  mxSetField(s, 1, "tags", mxCreateCellMatrix(1, 0));
  return s;
}

static void colsums(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (nrhs != 2 || !mxIsDouble(prhs[1]) || mxIsComplex(prhs[1]))
    mexErrMsgIdAndTxt("probe:input", "Input must be a real double matrix, not %s!", mxGetClassName(prhs[1]));
  /* column_sums reads plain doubles through mxGetPr and would ignore an imaginary part, so it has
     to come after the check above. */
  plhs[0] = column_sums(prhs[1]);
}

static void make_struct(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) { plhs[0] = person(); }

static void remove_field(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *s = person();
  /* The number is looked up by name because removal renumbers: once "age" (1) is gone, "tags"
     moves from 2 to 1. */
  mxRemoveField(s, mxGetFieldNumber(s, "age"));
  plhs[0] = s;
}

static void set_data(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *a = mxCreateDoubleMatrix(0, 0, mxREAL);
  double *block = (double *)mxMalloc(3 * sizeof(double));
  block[0] = 1;
  block[1] = 2;
  block[2] = 3;
  /* The shape is set first here, so both blocks must already have room for three doubles when they
     are installed. */
  mxSetM(a, 1);
  mxSetN(a, 3);
  mxSetPr(a, block);
  /* The variable can be reused because the first block now belongs to the array. This one starts
     in mxCalloc and is grown, so it reaches mxSetPi by way of two allocator calls. */
  block = (double *)mxRealloc(mxCalloc(1, sizeof(double)), 3 * sizeof(double));
  block[2] = -1;
  mxSetPi(a, block);
  plhs[0] = a;
}

static void set_foreign_data(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  /* Four doubles are just what a 2x2 array needs, so the size fits and only the origin of the
     memory, static storage instead of mxMalloc, is in question. */
  static double outside[4];
  mxArray *a = mxCreateDoubleMatrix(2, 2, mxREAL);
  mxSetPr(a, outside);
}

static void set_small_data(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *a = mxCreateDoubleMatrix(2, 2, mxREAL);
  /* A 2x2 double array needs 32 bytes; this block has 8. */
  mxSetPr(a, (double *)mxMalloc(8));
}

static void free_given_data(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *a = mxCreateDoubleMatrix(1, 1, mxREAL);
  double *block = (double *)mxMalloc(8);
  /* The size fits the 1x1 shape, so this mode turns only on who owns the block once it is
     installed. */
  mxSetPr(a, block);
  mxFree(block);
}

static void text_forms(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const char *rows[] = {"ab", "c"};
  char *utf8 = mxArrayToUTF8String(prhs[1]);
  mxArray *c = mxCreateCellMatrix(1, 3);
  mxSetCell(c, 0, mxCreateString(utf8));
  /* The rows differ in length, and the shorter is padded with blanks: a 2x2 char matrix of "ab"
     and "c ". */
  mxSetCell(c, 1, mxCreateCharMatrixFromStrings(2, rows));
  mxSetCell(c, 2, mxCreateStringFromNChars(utf8, 1));
  /* The string functions above copy the text, so the buffer can go once the last of them has run. */
  mxFree(utf8);
  plhs[0] = c;
}

static void destroy_own(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *c = mxCreateCellMatrix(1, 1);
  mxSetCell(c, 0, mxCreateDoubleScalar(1));
  /* Destroying the cell array destroys the scalar stored in it, so that needs no call of its own. */
  mxDestroyArray(c);
  mxDestroyArray(mxDuplicateArray(prhs[0]));
}

static void destroy_arg(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  /* The cast removes the const of an argument, here the mode string itself, so this mode needs no
     further input. */
  mxDestroyArray((mxArray *)prhs[0]);
}

static void destroy_stored(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *c = mxCreateCellMatrix(1, 1);
  mxSetCell(c, 0, mxCreateDoubleScalar(1));
  /* mxGetCell gives the stored array and not a copy, so c still refers to it when it becomes the
     result. */
  mxDestroyArray(mxGetCell(c, 0));
  plhs[0] = c;
}

static void change_arg_shape(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  /* Changes only the dimensions of the caller's array; its data is not touched. */
  mxSetM((mxArray *)prhs[1], 0);
}

static void warn(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mexWarnMsgIdAndTxt("probe:warn", "careful with %d", 3);
  mexWarnMsgTxt("and this");
  /* Warnings return, unlike the error calls, so the result is still set after both. */
  plhs[0] = mxCreateLogicalScalar(true);
}

static void warn_with_id(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mexWarnMsgIdAndTxt("probe:careful", "careful with %s", "this");
  plhs[0] = mxCreateLogicalScalar(true);
}

static void assert_five(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  /* nrhs counts the mode as well, so the check passes with four further arguments. No result is
     set either way. */
  mxAssert(nrhs == 5, "five arguments");
}

static void persist(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (kept == NULL) {
    kept = mxCreateDoubleScalar(0);
    /* Without this the host would destroy the array at the end of the call and kept would point to
       freed memory in the next one. */
    mexMakeArrayPersistent(kept);
    mexAtExit(at_exit);
  }
  mxGetPr(kept)[0] += 1;
  /* A result passes to the caller, so it gets a copy while kept stays here. The first call gives
     1, the second 2. */
  plhs[0] = mxDuplicateArray(kept);
}

/* The persistent array itself as the result, where a copy belongs. */
static void persist_raw(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  /* Lets persist create and count as usual, then replaces the copy it returned with kept itself. */
  persist(nlhs, plhs, nrhs, prhs);
  mxDestroyArray(plhs[0]);
  plhs[0] = kept;
}

static void exit_fails(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  /* The lock keeps the library loaded until mexUnlock is called. */
  mexLock();
  mexAtExit(failing_exit);
}

static void count_exits(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  plhs[0] = mxCreateDoubleScalar(exits);
}

static void lock_plugin(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mexLock();
  plhs[0] = mxCreateLogicalScalar(mexIsLocked());
}

static void unlock_plugin(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mexUnlock();
  plhs[0] = mxCreateLogicalScalar(mexIsLocked());
}

static void function_name(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  plhs[0] = mxCreateString(mexFunctionName());
}

/* Returns a 1x4 cell: the element count 6, this plug-in's name, the 7 set by the evaluated text,
   and true for a variable that was not found. */
static void call_language(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *in[1], *out[1], *c = mxCreateCellMatrix(1, 4);
  in[0] = mxCreateDoubleMatrix(2, 3, mxREAL);
  mexCallMATLAB(1, out, 1, in, "numel"); /* a built-in */
  mxSetCell(c, 0, out[0]);
  in[0] = mxCreateString("name");
  /* Enters mexFunction again while this call is still running. The "name" mode touches neither
     kept nor exits, so the nesting leaves no trace. */
  mexCallMATLAB(1, out, 1, in, "interface_probe"); /* a plug-in: this one, nested */
  mxSetCell(c, 1, out[0]);
  mexEvalString("from_eval = 7;");
  /* The text was evaluated in the caller's workspace, so the variable is fetched from there. */
  mxSetCell(c, 2, mexGetVariable("caller", "from_eval"));
  mxSetCell(c, 3, mxCreateLogicalScalar(mexGetVariable("base", "no_such_variable") == NULL));
  mexPutVariable("caller", "from_plugin", mxCreateString("put"));
  mexPutVariable("global", "shared", mxCreateDoubleScalar(5));
  /* This form gives a read-only view of the variable and not a copy, so nothing is destroyed
     afterwards. */
  if (mxGetScalar(mexGetVariablePtr("global", "shared")) != 5) mexErrMsgTxt("The global is lost!");
  plhs[0] = c;
}

static void eval_fails(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) { mexEvalString("nosuch"); }

static void call_exit(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mexCallMATLAB(0, NULL, 0, NULL, "exit");
}

static void trap_unknown(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  /* With the trap a failure comes back as an error array instead of ending the call, so the line
     below can run. */
  mxArray *e = mexCallMATLABWithTrap(0, NULL, 0, NULL, "no_such_function");
  /* The message belongs to e, so a duplicate is returned. */
  plhs[0] = mxDuplicateArray(mxGetField(e, 0, "message"));
}

/* Mode names need not match the function names: "struct" runs make_struct and "exits" runs
   count_exits. */
static const NamedProbe probes[] = {
    {"colsums", colsums},
    {"struct", make_struct},
    {"remove_field", remove_field},
    {"set_data", set_data},
    {"set_foreign_data", set_foreign_data},
    {"set_small_data", set_small_data},
    {"free_given_data", free_given_data},
    {"text", text_forms},
    {"destroy_own", destroy_own},
    {"destroy_arg", destroy_arg},
    {"destroy_stored", destroy_stored},
    {"change_arg_shape", change_arg_shape},
    {"warn", warn},
    {"warn_with_id", warn_with_id},
    {"assert", assert_five},
    {"persist", persist},
    {"persist_raw", persist_raw},
    {"exit_fails", exit_fails},
    {"exits", count_exits},
    {"lock", lock_plugin},
    {"unlock", unlock_plugin},
    {"name", function_name},
    {"language", call_language},
    {"eval_fails", eval_fails},
    {"call_exit", call_exit},
    {"trap", trap_unknown},
};

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  char mode[32];
  Probe probe;
  if (nrhs < 1 || mxGetString(prhs[0], mode, sizeof mode) != 0) mexErrMsgIdAndTxt("probe:mode", "Mode %s!", "missing");
  probe = find_probe(probes, sizeof probes / sizeof probes[0], mode);
  /* There is no fallback probe here: an unknown mode ends the call, so probe is not null below. */
  if (probe == NULL) mexErrMsgIdAndTxt("probe:mode", "Unknown mode %s!", mode);
  probe(nlhs, plhs, nrhs, prhs);
}
