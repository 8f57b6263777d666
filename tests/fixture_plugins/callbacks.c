/* callbacks(probe, f, ...): a C plug-in that takes a function as a numerical
 * package does (an integrator's or optimiser's callback), given as a
 * function handle or a name, and calls it back through mexCallMATLAB. One
 * function per probe, found by name in a table. */
#include <string.h>

#include "mex.h"

/* f(x) for a real scalar x, through feval as packages call their callbacks. */
static double call_at(const mxArray *f, double x) {
  mxArray *in[2], *out[1];
  double y;
  in[0] = (mxArray *)f;
  in[1] = mxCreateDoubleScalar(x);
  mexCallMATLAB(1, out, 2, in, "feval");
  mxDestroyArray(in[1]);
  if (!mxIsDouble(out[0]) || mxGetNumberOfElements(out[0]) != 1)
    mexErrMsgTxt("The function must give one real number!");
  y = mxGetScalar(out[0]);
  mxDestroyArray(out[0]);
  return y;
}

static void need_inputs(int nrhs, int wanted) {
  if (nrhs != wanted) mexErrMsgTxt("Wrong number of input arguments!");
}

/* [class, is_handle, no_data] = callbacks('inspect', h) */
static void inspect(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const mxArray *h = prhs[1];
  (void)nlhs;
  need_inputs(nrhs, 2);
  plhs[0] = mxCreateString(mxGetClassName(h));
  plhs[1] = mxCreateLogicalScalar(mxGetClassID(h) == mxFUNCTION_CLASS && mxIsClass(h, "function_handle") &&
                                  mxIsFunctionHandle(h));
  plhs[2] = mxCreateLogicalScalar(mxGetData(h) == NULL && mxGetPr(h) == NULL && mxGetPi(h) == NULL);
}

/* q = callbacks('trapezoid', f, a, b, n): the trapezoid rule over n intervals. */
static void trapezoid(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  double a, b, step, sum;
  mwSize n, k;
  (void)nlhs;
  need_inputs(nrhs, 5);
  if (!mxIsFunctionHandle(prhs[1]) && !mxIsChar(prhs[1]))
    mexErrMsgTxt("The function must be a function handle or a name!");
  a = mxGetScalar(prhs[2]);
  b = mxGetScalar(prhs[3]);
  n = (mwSize)mxGetScalar(prhs[4]);
  if (n < 1) mexErrMsgTxt("At least one interval is needed!");
  step = (b - a) / (double)n;
  sum = (call_at(prhs[1], a) + call_at(prhs[1], b)) / 2;
  for (k = 1; k < n; ++k) sum += call_at(prhs[1], a + (double)k * step);
  plhs[0] = mxCreateDoubleScalar(sum * step);
}

/* callbacks('by_name', name, args...): the named function's results, at
 * least one. */
static void by_name(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  char name[64];
  if (nrhs < 2 || mxGetString(prhs[1], name, sizeof name) != 0) mexErrMsgTxt("A function name is needed!");
  mexCallMATLAB(nlhs > 0 ? nlhs : 1, plhs, nrhs - 2, (mxArray **)&prhs[2], name);
}

/* message = callbacks('trapped', f, x): the error f(x) raised, or ''. */
static void trapped(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *in[2], *out[1], *error;
  (void)nlhs;
  need_inputs(nrhs, 3);
  in[0] = (mxArray *)prhs[1];
  in[1] = (mxArray *)prhs[2];
  error = mexCallMATLABWithTrap(1, out, 2, in, "feval");
  if (error == NULL) {
    mxDestroyArray(out[0]);
    plhs[0] = mxCreateString("");
    return;
  }
  plhs[0] = mxDuplicateArray(mxGetField(error, 0, "message"));
  mxDestroyArray(error);
}

/* [status, y] = callbacks('trap_flag', f, x): f(x) with the trap flag set,
 * as older plug-ins call back: status 1 and y [] when f failed. The flag
 * stays set for the next calls; callbacks('trap_flag_off') clears it. */
static void trap_flag(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *in[2], *out[1] = {NULL};
  int status;
  (void)nlhs;
  need_inputs(nrhs, 3);
  in[0] = (mxArray *)prhs[1];
  in[1] = (mxArray *)prhs[2];
  mexSetTrapFlag(1);
  status = mexCallMATLAB(1, out, 2, in, "feval");
  plhs[0] = mxCreateDoubleScalar(status);
  plhs[1] = status == 0 ? out[0] : mxCreateDoubleMatrix(0, 0, mxREAL);
}

static void trap_flag_off(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  (void)nlhs, (void)plhs, (void)nrhs, (void)prhs;
  mexSetTrapFlag(0);
}

/* g = callbacks('copy', h): a copy made here, which becomes a handle again. */
static void copy(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *spare;
  (void)nlhs;
  need_inputs(nrhs, 2);
  spare = mxDuplicateArray(prhs[1]);
  mxDestroyArray(spare);
  plhs[0] = mxDuplicateArray(prhs[1]);
}

/* callbacks('left', h): a copy left for the host to destroy. */
static void left(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  (void)nlhs;
  (void)plhs;
  need_inputs(nrhs, 2);
  mxDuplicateArray(prhs[1]);
}

/* callbacks('destroy_twice', h): a copy destroyed, then destroyed again. */
static void destroy_twice(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxArray *spare;
  (void)nlhs;
  (void)plhs;
  need_inputs(nrhs, 2);
  spare = mxDuplicateArray(prhs[1]);
  mxDestroyArray(spare);
  mxDestroyArray(spare);
}

static const struct {
  const char *name;
  void (*run)(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
} probes[] = {
    {"inspect", inspect},
    {"trapezoid", trapezoid},
    {"by_name", by_name},
    {"trapped", trapped},
    {"copy", copy},
    {"left", left},
    {"destroy_twice", destroy_twice},
    {"trap_flag", trap_flag},
    {"trap_flag_off", trap_flag_off},
};

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  char probe[32];
  size_t k;
  if (nrhs < 1 || mxGetString(prhs[0], probe, sizeof probe) != 0) mexErrMsgTxt("A probe name is needed!");
  for (k = 0; k < sizeof probes / sizeof probes[0]; ++k)
    if (strcmp(probe, probes[k].name) == 0) {
      probes[k].run(nlhs, plhs, nrhs, prhs);
      return;
    }
  mexErrMsgTxt("Unknown probe!");
}
