/* spdsolve(A, B): X with A*X = B for a symmetric positive definite A, by the
 * Cholesky factor from LAPACK's dpotrf and dpotrs; and [X, r] = spdsolve(A, B)
 * also gives the norm of the first column's residual by BLAS's dgemv and
 * ddot. Written as packages write it: the BLAS and LAPACK integer is the
 * host's signed index when the header says the sizes exist, the routines are
 * declared by the plug-in with EXTERN_C and called by their names with a
 * trailing underscore, and it is built with -largeArrayDims -lmwlapack
 * -lmwblas. */
#include <math.h>

#include "mex.h"

#if defined(MEX_INFORMATION_VERSION) && defined(MWSIZE_MAX)
typedef mwSignedIndex blas_int;
#else
typedef int blas_int;
#endif

EXTERN_C void dpotrf_(const char *uplo, const blas_int *n, double *a, const blas_int *lda, blas_int *info);
EXTERN_C void dpotrs_(const char *uplo, const blas_int *n, const blas_int *nrhs, const double *a, const blas_int *lda,
                      double *b, const blas_int *ldb, blas_int *info);
EXTERN_C void dgemv_(const char *trans, const blas_int *m, const blas_int *n, const double *alpha, const double *a,
                     const blas_int *lda, const double *x, const blas_int *incx, const double *beta, double *y,
                     const blas_int *incy);
EXTERN_C double ddot_(const blas_int *n, const double *x, const blas_int *incx, const double *y, const blas_int *incy);

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  blas_int n, m, info = -99, one = 1;
  double *factor, *x, *residual, plus_one = 1, minus_one = -1;
  mwSize k;
  if (nrhs != 2) mexErrMsgIdAndTxt("spdsolve:usage", "Usage: X = spdsolve(A, B)");
  if (!mxIsDouble(prhs[0]) || !mxIsDouble(prhs[1]) || mxIsComplex(prhs[0]) || mxIsComplex(prhs[1]) ||
      mxIsSparse(prhs[0]) || mxIsSparse(prhs[1]))
    mexErrMsgIdAndTxt("spdsolve:class", "A and B must be real full double matrices.");
  n = (blas_int)mxGetM(prhs[0]);
  m = (blas_int)mxGetN(prhs[1]);
  if ((blas_int)mxGetN(prhs[0]) != n || (blas_int)mxGetM(prhs[1]) != n)
    mexErrMsgIdAndTxt("spdsolve:size", "A must be square, with as many rows as B.");
  factor = (double *)mxMalloc((size_t)(n * n) * sizeof(double));
  for (k = 0; k < (mwSize)(n * n); ++k) factor[k] = mxGetPr(prhs[0])[k];
  dpotrf_("U", &n, factor, &n, &info);
  if (info > 0) {
    mxFree(factor);
    mexErrMsgIdAndTxt("spdsolve:notPositive", "A is not positive definite (leading minor %d).", (int)info);
  }
  plhs[0] = mxDuplicateArray(prhs[1]);
  x = mxGetPr(plhs[0]);
  info = -99;
  dpotrs_("U", &n, &m, factor, &n, x, &n, &info);
  mxFree(factor);
  if (info != 0) mexErrMsgIdAndTxt("spdsolve:lapack", "dpotrs failed (info %d).", (int)info);
  if (nlhs > 1) {
    /* r = |A * x1 - b1|, with b1 copied and overwritten by dgemv. */
    residual = (double *)mxMalloc((size_t)n * sizeof(double));
    for (k = 0; k < (mwSize)n; ++k) residual[k] = mxGetPr(prhs[1])[k];
    dgemv_("N", &n, &n, &plus_one, mxGetPr(prhs[0]), &n, x, &one, &minus_one, residual, &one);
    plhs[1] = mxCreateDoubleScalar(sqrt(ddot_(&n, residual, &one, residual, &one)));
    mxFree(residual);
  }
}
