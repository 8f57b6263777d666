/* n = starts_threads(): starts the thread of a library it links (ticker) and
 * gives how often it has ticked, as a plug-in built with OpenMP leaves its
 * runtime's threads behind. */
#include "mex.h"

void ticker_start(void);
int ticker_ticks(void);

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  (void)nlhs, (void)nrhs, (void)prhs;
  ticker_start();
  plhs[0] = mxCreateDoubleScalar(ticker_ticks());
}
