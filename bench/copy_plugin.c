/* B = bench_stream_copy(A) or bench_memcpy(A): a copy of a real double array
   into a result made as pageflip makes its own, by streaming stores of whole
   lines or by memcpy. What a transpose, which moves the same bytes, is
   measured against. */
#include <emmintrin.h>
#include <stdint.h>
#include <string.h>

#include "mex.h"

#ifdef BENCH_STREAMING_COPY
/* Plain stores up to the first 64-byte line of the destination, then whole
   lines by streaming stores, which skip reading each line before it is
   written, then the rest plainly. */
static void copy(double *to, const double *from, size_t count) {
  size_t i = 0;
  for (; i < count && (uintptr_t)(to + i) % 64 != 0; ++i) to[i] = from[i];
  for (; i + 8 <= count; i += 8) {
    _mm_stream_pd(to + i, _mm_loadu_pd(from + i));
    _mm_stream_pd(to + i + 2, _mm_loadu_pd(from + i + 2));
    _mm_stream_pd(to + i + 4, _mm_loadu_pd(from + i + 4));
    _mm_stream_pd(to + i + 6, _mm_loadu_pd(from + i + 6));
  }
  for (; i < count; ++i) to[i] = from[i];
  _mm_sfence();
}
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
