/* sparse_results(kind): a 3-by-3 sparse double result, well-formed (kind 0,
 * grown the documented way: mxSetNzmax, then mxRealloc of each block and
 * its setter) or ill-formed in one way (kinds 1 to 3), alone or (kind 4)
 * inside a cell; kind 5 writes one past its column starts. */
#include "mex.h"

static mxArray *grown_sparse(void) {
  mxArray *s = mxCreateSparse(3, 3, 1, mxREAL);
  mwIndex *ir, *jc;
  double *pr;
  mxSetNzmax(s, 3);
  mxSetPr(s, (double *)mxRealloc(mxGetPr(s), 3 * sizeof(double)));
  mxSetIr(s, (mwIndex *)mxRealloc(mxGetIr(s), 3 * sizeof(mwIndex)));
  pr = mxGetPr(s);
  ir = mxGetIr(s);
  jc = mxGetJc(s);
  /* (1,1) = 1, (3,1) = 2, (2,3) = 3 */
  pr[0] = 1;
  pr[1] = 2;
  pr[2] = 3;
  ir[0] = 0;
  ir[1] = 2;
  ir[2] = 1;
  jc[0] = 0;
  jc[1] = 2;
  jc[2] = 2;
  jc[3] = 3;
  return s;
}

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  int kind;
  mxArray *s;
  (void)nlhs;
  if (nrhs != 1) mexErrMsgTxt("One kind, please!");
  kind = (int)mxGetScalar(prhs[0]);
  s = grown_sparse();
  switch (kind) {
    case 1: mxGetJc(s)[3] = 7; break;          /* more values than room */
    case 2: mxGetIr(s)[1] = 1000000000; break; /* a row far out of range */
    case 3: mxGetIr(s)[1] = 0; break;          /* rows not increasing */
    case 4:
      mxGetJc(s)[1] = 3;
      mxGetJc(s)[2] = 1;
      break;
    case 5: mxGetJc(s)[4] = 3; break; /* one past the n + 1 column starts */
    default: break;
  }
  if (kind == 4) {
    plhs[0] = mxCreateCellMatrix(1, 1);
    mxSetCell(plhs[0], 0, s);
  } else {
    plhs[0] = s;
  }
}
