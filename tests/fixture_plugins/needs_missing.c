/* A plug-in built for a host with more functions than ours: it needs three
 * this host does not provide, beside ones it does. */
#include "mex.h"

void mxMadeUpFirst(void);
double mexMadeUpSecond(int n);
mxArray *mxMadeUpThird(const mxArray *a);

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  (void)nlhs;
  (void)nrhs;
  mxMadeUpFirst();
  plhs[0] = mxCreateDoubleScalar(mexMadeUpSecond(2));
  plhs[0] = mxMadeUpThird(prhs[0]);
}
