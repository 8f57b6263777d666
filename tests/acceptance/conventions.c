/* conventions(mode, ...): the header conventions and interface functions
 * that packages test and reference, each answering as the interface defines
 * for a host without class objects.
 *
 *   c = conventions('limits')        MWSIZE_MAX and MWINDEX_MAX against size_t, mxLogical's size
 *   p = conventions('property', x)   mxGetProperty(x, 0, 'Name') is null: true
 *   conventions('set_property', x)   mxSetProperty: the host's error naming it
 *   g = conventions('global', x)     mxIsFromGlobalWS of an argument: false
 *   y = conventions('shared', x)     mxCreateSharedDataCopy(x): a copy */
#include <string.h>

#include "mex.h"

EXTERN_C mxArray *own_copy(const mxArray *a); /* EXTERN_C declares as in C and C++ */
mxArray *own_copy(const mxArray *a) { return mxCreateSharedDataCopy(a); }

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  char mode[16];
  (void)nlhs;
  if (nrhs < 1 || mxGetString(prhs[0], mode, sizeof mode) != 0) mexErrMsgTxt("A mode is needed!");
  if (strcmp(mode, "limits") == 0) {
    plhs[0] = mxCreateLogicalScalar(MWSIZE_MAX == SIZE_MAX && MWINDEX_MAX == SIZE_MAX && MWSINDEX_MAX == PTRDIFF_MAX &&
                                    sizeof(mxLogical) == 1 && DBL_MAX > 1e308 && INT_MAX > 0);
  } else if (nrhs != 2) {
    mexErrMsgTxt("An argument is needed!");
  } else if (strcmp(mode, "property") == 0) {
    plhs[0] = mxCreateLogicalScalar(mxGetProperty(prhs[1], 0, "Name") == NULL && !mxIsObject(prhs[1]));
  } else if (strcmp(mode, "set_property") == 0) {
    mxSetProperty((mxArray *)prhs[1], 0, "Name", prhs[1]);
  } else if (strcmp(mode, "global") == 0) {
    plhs[0] = mxCreateLogicalScalar(mxIsFromGlobalWS(prhs[1]));
  } else if (strcmp(mode, "shared") == 0) {
    plhs[0] = own_copy(prhs[1]);
  } else {
    mexErrMsgTxt("Unknown mode!");
  }
}
