/* B = bench_stream_copy(A) or bench_memcpy(A): a copy of a real double array
   into a result made as pageflip makes its own, by streaming stores of whole
   lines or by memcpy. What a transpose, which moves the same bytes, is
   measured against. */
#include <string.h>

#include "mex.h"

#ifdef BENCH_STREAMING_COPY
#include "streaming_copy.h"

static void copy(double *to, const double *from, size_t count) { streaming_copy(to, from, count); }
#else
static void copy(double *to, const double *from, size_t count) { memcpy(to, from, count * sizeof(double)); }
#endif

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const size_t count = mxGetNumberOfElements(prhs[0]);
  mxArray *result = mxCreateNumericArray_730(mxGetNumberOfDimensions_730(prhs[0]), mxGetDimensions_730(prhs[0]),
                                             mxDOUBLE_CLASS, mxREAL);
  (void)nlhs;
  (void)nrhs;
  plhs[0] = result;
  copy(mxGetPr(result), mxGetPr(prhs[0]), count);
}
