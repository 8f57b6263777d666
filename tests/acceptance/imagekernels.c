/* imagekernels(image): the 256-bin histogram of a uint8 image, or of a
 * single image with values from 0 to 1, as a 1-by-256 uint32 row written
 * through mxGetPr as kernels of the interface with separate complex parts
 * do; with a second output, the number of pixels above the image's mean. */
#include "mex.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mwSize n, k, above = 0;
  unsigned int *bins;
  double total = 0, mean;
  if (nrhs != 1 || !(mxIsUint8(prhs[0]) || mxIsSingle(prhs[0]))) mexErrMsgTxt("A uint8 or single image, please!");
  n = mxGetNumberOfElements(prhs[0]);
  plhs[0] = mxCreateNumericMatrix(1, 256, mxUINT32_CLASS, mxREAL);
  bins = (unsigned int *)mxGetPr(plhs[0]);
  for (k = 0; k < n; ++k) {
    double v = mxIsUint8(prhs[0]) ? ((const unsigned char *)mxGetData(prhs[0]))[k]
                                  : 255.0 * ((const float *)mxGetData(prhs[0]))[k];
    int bin = v < 0 ? 0 : v > 255 ? 255 : (int)(v + 0.5);
    ++bins[bin];
    total += v;
  }
  mean = n == 0 ? 0 : total / (double)n;
  for (k = 0; k < 256; ++k)
    if ((double)k > mean) above += bins[k];
  if (nlhs > 1) {
    plhs[1] = mxCreateNumericMatrix(1, 1, mxUINT32_CLASS, mxREAL);
    *(unsigned int *)mxGetPr(plhs[1]) = (unsigned int)above;
  }
}
