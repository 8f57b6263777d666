// pageflip(A): A with its first two dimensions swapped, every page (the
// matrix of the first two dimensions at one place in the others) transposed.
#include "kernels/page_transpose.h"
#include "mex.h"

extern "C" void mexFunction(int /*result_count*/, mxArray* results[], int arg_count, const mxArray* args[]) {
  if (arg_count < 1) mexErrMsgTxt("Wrong number of input arguments!");  // arguments beyond the first are ignored
  const mxArray* a = args[0];
  if (!mxIsDouble(a) || mxIsComplex(a) || mxIsSparse(a)) mexErrMsgTxt("Real double input is required!");

  size_t count = mxGetNumberOfElements(a);
  size_t ndim = mxGetNumberOfDimensions_730(a);
  const size_t* dims = mxGetDimensions_730(a);
  const double* p = mxGetPr(a);

  size_t* swapped = static_cast<size_t*>(mxCalloc(ndim, sizeof(size_t)));
  swapped[0] = dims[1];
  swapped[1] = dims[0];
  for (size_t k = 2; k < ndim; ++k) swapped[k] = dims[k];
  mxArray* flipped = mxCreateNumericArray_730(ndim, swapped, mxDOUBLE_CLASS, mxREAL);
  results[0] = flipped;

  size_t page = dims[0] * dims[1];
  if (page != 0) transpose_pages(p, mxGetPr(flipped), dims[0], dims[1], count / page);
  mxFree(swapped);
}
