/* The conventions existing plug-ins compile against: a guard for older
 * hosts on MX_API_VER, the fixed-width _T type names, the C library reached
 * through mex.h, every class constant, and the typed accessors. Compiled
 * as C and as C++ with every warning an error; never linked. */
#include "mex.h"

#if !defined(MX_API_VER) || MX_API_VER < 0x07030000
typedef int mwSize; /* clashes with the interface's own when the guard is wrong */
#endif

static const mxClassID kClasses[] = {
    mxUNKNOWN_CLASS, mxCELL_CLASS,   mxSTRUCT_CLASS,   mxLOGICAL_CLASS, mxCHAR_CLASS,   mxVOID_CLASS,  mxDOUBLE_CLASS,
    mxSINGLE_CLASS,  mxINT8_CLASS,   mxUINT8_CLASS,    mxINT16_CLASS,   mxUINT16_CLASS, mxINT32_CLASS, mxUINT32_CLASS,
    mxINT64_CLASS,   mxUINT64_CLASS, mxFUNCTION_CLASS, mxOPAQUE_CLASS,  mxOBJECT_CLASS, mxINDEX_CLASS, mxSPARSE_CLASS};

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  int8_T a = 1;
  uint8_T b = 2;
  int16_T c = 3;
  uint16_T d = 4;
  int32_T e = 5;
  uint32_T f = 6;
  int64_T g = 7;
  uint64_T h = 8;
  real32_T r32 = 1.5f;
  real64_T r64 = 2.5;
  real_T r = 3.5;
  boolean_T yes = 1;
  char_T letter = 'x';
  uchar_T byte = 255;
  byte_T raw = 0;
  int_T i = -1;
  uint_T u = 1u;
  ulong_T l = 1ul;
  mwSize n = 2;
  mxDouble *values;
  mxInt32 *counts;
  char *copy = (char *)malloc(4);

  (void)nlhs;
  (void)nrhs;
  (void)prhs;
  plhs[0] = mxCreateNumericMatrix(1, n, kClasses[13], mxREAL);
  counts = mxGetInt32s(plhs[0]);
  values = mxGetDoubles(plhs[0]);
  if (counts == NULL && values == NULL) printf("%d\n", (int)(a + b + c + d + e + f + g + h));
  printf("%f %f %f %d %c %u %d %d %u %lu\n", r32, r64, r, yes, letter, byte, raw, i, u, l);
  free(copy);
}
