/* [total, done] = steps(n, interrupt_at): adds 1 to n, one step at a time, as
 * long-running plug-ins work, checking between steps whether the user pressed
 * Ctrl-C (utIsInterruptPending, which the plug-in declares itself, from
 * -lut) and stopping there. At step interrupt_at (0: never) it raises the
 * interrupt itself, as the user's Ctrl-C would. done is the steps it made. */
#include <signal.h>

#include "mex.h"

EXTERN_C bool utIsInterruptPending(void);

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  double n, interrupt_at, total = 0, done = 0;
  (void)nlhs;
  if (nrhs != 2) mexErrMsgTxt("Usage: [total, done] = steps(n, interrupt_at)");
  n = mxGetScalar(prhs[0]);
  interrupt_at = mxGetScalar(prhs[1]);
  while (done < n) {
    if (interrupt_at > 0 && done == interrupt_at) raise(SIGINT);
    if (utIsInterruptPending()) break;
    done += 1;
    total += done;
  }
  plhs[0] = mxCreateDoubleScalar(total);
  plhs[1] = mxCreateDoubleScalar(done);
}
