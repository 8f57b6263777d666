/* pairs_interleaved(probe, ...): a plug-in of the interleaved complex layout
 * (built with INTERLEAVED), with what it must not do with it.
 *
 *   Z = pairs_interleaved('conj', X)        the conjugate of a complex double X, through the pairs
 *   Z = pairs_interleaved('int16', X)       the same for a complex int16 X
 *   pairs_interleaved('write_argument', X)  writes into X's pairs, which are read-only */
#include "mex.h"
#include "probe_table.h"

static void conjugate(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxComplexDouble *z;
  mwSize i;
  plhs[0] = mxDuplicateArray(prhs[1]);
  z = mxGetComplexDoubles(plhs[0]);
  if (z == NULL) mexErrMsgTxt("A complex double array is needed!");
  for (i = 0; i < mxGetNumberOfElements(plhs[0]); ++i) z[i].imag = -z[i].imag;
}

static void conjugate_int16(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxComplexInt16 *from = mxGetComplexInt16s(prhs[1]), *to;
  mwSize i, n = mxGetNumberOfElements(prhs[1]);
  if (from == NULL) mexErrMsgTxt("A complex int16 array is needed!");
  plhs[0] = mxCreateNumericMatrix(1, n, mxINT16_CLASS, mxCOMPLEX);
  to = (mxComplexInt16 *)mxMalloc(n * sizeof *to);
  for (i = 0; i < n; ++i) to[i].real = from[i].real, to[i].imag = (mxInt16)-from[i].imag;
  if (!mxSetComplexInt16s(plhs[0], to)) mexErrMsgTxt("mxSetComplexInt16s refused the block!");
}

static void write_argument(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mxComplexDouble *z = mxGetComplexDoubles(prhs[1]);
  if (z != NULL) z[0].real = 99;
}

static const NamedProbe probes[] = {
    {"conj", conjugate},
    {"int16", conjugate_int16},
    {"write_argument", write_argument},
};

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  char name[16];
  Probe probe;
  if (nrhs < 2 || mxGetString(prhs[0], name, sizeof name) != 0) mexErrMsgTxt("A probe and an array are needed!");
  probe = find_probe(probes, sizeof probes / sizeof probes[0], name);
  if (probe == NULL) mexErrMsgTxt("No such probe!");
  probe(nlhs, plhs, nrhs, prhs);
}
