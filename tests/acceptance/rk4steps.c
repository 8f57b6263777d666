/* rk4steps: a fixed-step Runge-Kutta integrator that calls back into the
 * host, in the manner of the solver interfaces that take the user's function.
 *   [t, Y] = rk4steps(f, [t0 t1], y0, steps)   f(t, y) gives dy/dt as a column
 *                                              like y0; Y has a row per time
 *   [t, Y] = rk4steps(f, tspan, y0, steps, 'trap')  f's own error is caught
 *                                              and reported as rk4steps:fFailed
 *                                              naming the step it failed in
 * Each step's arrays from the host are destroyed as soon as they are read,
 * as a long-running solver does. */
#include <string.h>

#include "mex.h"

/* dy = f(t, y), checked to be a real double column of n values. */
static void derivative(const mxArray *f, double t, const double *y, mwSize n, double *dy, int trap, mwSize step) {
  mxArray *in[3], *out[1];
  mwSize k;
  in[0] = (mxArray *)f;
  in[1] = mxCreateDoubleScalar(t);
  in[2] = mxCreateDoubleMatrix(n, 1, mxREAL);
  memcpy(mxGetPr(in[2]), y, n * sizeof(double));
  if (trap) {
    mxArray *failure = mexCallMATLABWithTrap(1, out, 3, in, "feval");
    if (failure != NULL) {
      char *message = mxArrayToString(mxGetField(failure, 0, "message"));
      mexErrMsgIdAndTxt("rk4steps:fFailed", "f failed in step %d: %s", (int)step, message);
    }
  } else {
    mexCallMATLAB(1, out, 3, in, "feval");
  }
  mxDestroyArray(in[1]);
  mxDestroyArray(in[2]);
  if (!mxIsDouble(out[0]) || mxIsComplex(out[0]) || mxGetNumberOfElements(out[0]) != n)
    mexErrMsgIdAndTxt("rk4steps:badDerivative", "f must return a real double vector of %d values, like y0.", (int)n);
  for (k = 0; k < n; ++k) dy[k] = mxGetPr(out[0])[k];
  mxDestroyArray(out[0]);
}

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const mxArray *f;
  double t0, t1, h;
  mwSize n, steps, s, k;
  double *y, *k1, *k2, *k3, *k4, *tmp, *tout, *yout;
  int trap = 0;
  (void)nlhs;
  if (nrhs != 4 && nrhs != 5) mexErrMsgIdAndTxt("rk4steps:usage", "rk4steps(f, tspan, y0, steps[, 'trap']).");
  f = prhs[0];
  if (!mxIsFunctionHandle(f) && !mxIsChar(f))
    mexErrMsgIdAndTxt("rk4steps:notFunction", "f must be a function handle or a function's name, not %s.",
                      mxGetClassName(f));
  if (!mxIsDouble(prhs[1]) || mxGetNumberOfElements(prhs[1]) != 2)
    mexErrMsgIdAndTxt("rk4steps:badSpan", "tspan must be [t0 t1].");
  if (!mxIsDouble(prhs[2]) || mxIsComplex(prhs[2]) || mxIsEmpty(prhs[2]))
    mexErrMsgIdAndTxt("rk4steps:badStart", "y0 must be a nonempty real double vector.");
  if (!mxIsDouble(prhs[3]) || mxGetScalar(prhs[3]) < 1 || mxGetScalar(prhs[3]) != (mwSize)mxGetScalar(prhs[3]))
    mexErrMsgIdAndTxt("rk4steps:badSteps", "steps must be a whole number from 1.");
  if (nrhs == 5) {
    char *mode = mxArrayToString(prhs[4]);
    trap = mode != NULL && strcmp(mode, "trap") == 0;
    if (!trap) mexErrMsgIdAndTxt("rk4steps:usage", "The fifth argument can only be 'trap'.");
    mxFree(mode);
  }
  t0 = mxGetPr(prhs[1])[0];
  t1 = mxGetPr(prhs[1])[1];
  n = mxGetNumberOfElements(prhs[2]);
  steps = (mwSize)mxGetScalar(prhs[3]);
  h = (t1 - t0) / (double)steps;

  plhs[0] = mxCreateDoubleMatrix(steps + 1, 1, mxREAL);
  plhs[1] = mxCreateDoubleMatrix(steps + 1, n, mxREAL);
  tout = mxGetPr(plhs[0]);
  yout = mxGetPr(plhs[1]);
  y = (double *)mxCalloc(6 * n, sizeof(double));
  k1 = y + n, k2 = k1 + n, k3 = k2 + n, k4 = k3 + n, tmp = k4 + n;
  memcpy(y, mxGetPr(prhs[2]), n * sizeof(double));
  for (s = 0; s <= steps; ++s) {
    double t = t0 + (double)s * h;
    tout[s] = t;
    for (k = 0; k < n; ++k) yout[s + k * (steps + 1)] = y[k];
    if (s == steps) break;
    derivative(f, t, y, n, k1, trap, s + 1);
    for (k = 0; k < n; ++k) tmp[k] = y[k] + h / 2 * k1[k];
    derivative(f, t + h / 2, tmp, n, k2, trap, s + 1);
    for (k = 0; k < n; ++k) tmp[k] = y[k] + h / 2 * k2[k];
    derivative(f, t + h / 2, tmp, n, k3, trap, s + 1);
    for (k = 0; k < n; ++k) tmp[k] = y[k] + h * k3[k];
    derivative(f, t + h, tmp, n, k4, trap, s + 1);
    for (k = 0; k < n; ++k) y[k] += h / 6 * (k1[k] + 2 * k2[k] + 2 * k3[k] + k4[k]);
  }
  mxFree(y);
}
