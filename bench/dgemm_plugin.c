/* C = bench_dgemm(A, B): the reference library's product of two real double
   matrices, in a plug-in that makes its result as matmul does. With a second
   result, also the name of the library's kernel. No checks: the benchmark
   passes matrices that agree. */
#include "mex.h"

void dgemm_(const char *transa, const char *transb, const int *m, const int *n, const int *k, const double *alpha,
            const double *a, const int *lda, const double *b, const int *ldb, const double *beta, double *c,
            const int *ldc);
char *openblas_get_corename(void);

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const int m = (int)mxGetM(prhs[0]), k = (int)mxGetN(prhs[0]), n = (int)mxGetN(prhs[1]);
  const double one = 1.0, zero = 0.0;
  mxArray *c = mxCreateDoubleMatrix_730((size_t)m, (size_t)n, mxREAL);
  (void)nrhs;
  plhs[0] = c;
  if (m > 0 && n > 0 && k > 0)
    dgemm_("N", "N", &m, &n, &k, &one, mxGetPr(prhs[0]), &m, mxGetPr(prhs[1]), &k, &zero, mxGetPr(c), &m);
  if (nlhs > 1) plhs[1] = mxCreateString(openblas_get_corename());
}
