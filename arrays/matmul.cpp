// matmul(A, B): the product of two real double matrices.
#include "kernels/matrix_product.h"
#include "mex.h"

namespace {

// The module's routine on bare data: c = a * b, a mA-by-nA, b mB-by-nB, c
// mA-by-nB. The inner sums run over mB terms; nA is not read, and the caller
// makes sure it equals mB.
void matrix_product(const double* a, const double* b, double* c, size_t mA, size_t /*nA*/, size_t mB, size_t nB) {
  matrix_multiply(a, b, c, mA, mB, nB);
}

bool is_real_double_matrix(const mxArray* a) {
  return mxIsDouble(a) && !mxIsComplex(a) && !mxIsSparse(a) && mxGetNumberOfDimensions_730(a) == 2;
}

}  // namespace

extern "C" void mexFunction(int /*result_count*/, mxArray* results[], int arg_count, const mxArray* args[]) {
  if (arg_count != 2) mexErrMsgTxt("Wrong number of input arguments!");
  if (!is_real_double_matrix(args[0]) || !is_real_double_matrix(args[1]))
    mexErrMsgTxt("Real double matrices are required!");

  const double* a = mxGetPr(args[0]);
  const double* b = mxGetPr(args[1]);
  size_t mA = mxGetM(args[0]);
  size_t nA = mxGetN(args[0]);
  size_t mB = mxGetM(args[1]);
  size_t nB = mxGetN(args[1]);
  if (nA != mB) mexErrMsgTxt("Inner matrix dimensions must agree!");

  mxArray* c = mxCreateDoubleMatrix_730(mA, nB, mxREAL);
  results[0] = c;
  matrix_product(a, b, mxGetPr(c), mA, nA, mB, nB);
}
