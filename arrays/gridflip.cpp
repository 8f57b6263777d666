// gridflip(C): the transpose of a cell matrix. Each result cell holds a copy
// of the matching element, since one array can have only one place.
#include "mex.h"

extern "C" void mexFunction(int /*result_count*/, mxArray* results[], int arg_count, const mxArray* args[]) {
  if (arg_count < 1) mexErrMsgTxt("Wrong number of input arguments!");  // arguments beyond the first are ignored
  if (!mxIsCell(args[0])) mexErrMsgTxt("Cell input is required!");
  if (mxGetNumberOfDimensions_730(args[0]) != 2) mexErrMsgTxt("Cell input must be two-dimensional!");

  size_t m = mxGetM(args[0]);
  size_t n = mxGetN(args[0]);
  mxArray* flipped = mxCreateCellMatrix_730(n, m);
  results[0] = flipped;
  if (m == 0 || n == 0) return;  // nothing to copy, however long the other side
  for (size_t i = 0; i < m; ++i) {
    for (size_t j = 0; j < n; ++j) {
      const mxArray* element = mxGetCell_730(args[0], i + j * m);
      if (element != nullptr) mxSetCell_730(flipped, i * n + j, mxDuplicateArray(element));
    }
  }
}
