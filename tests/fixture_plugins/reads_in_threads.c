/* s = reads_in_threads(S): the column sums of a sparse double S, each of 16
 * threads reading S through the interface at once, as a plug-in's OpenMP
 * loop does: its values (mxGetPr) and column starts (mxGetJc). The threads
 * wait at a barrier until every one is up, so that their first reads come
 * together. */
#include <pthread.h>

#include "mex.h"

#define THREADS 16

struct Work {
  const mxArray *s;
  double *out;
  mwSize first;
};

static pthread_barrier_t start;

static void *sum_columns(void *arg) {
  struct Work *w = (struct Work *)arg;
  mwSize n = mxGetN(w->s), j;
  pthread_barrier_wait(&start);
  for (j = w->first; j < n; j += THREADS) {
    const double *v = mxGetPr(w->s);
    const mwIndex *jc = mxGetJc(w->s);
    mwIndex k;
    double sum = 0;
    for (k = jc[j]; k < jc[j + 1]; ++k) sum += v[k];
    w->out[j] = sum;
  }
  return NULL;
}

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  pthread_t threads[THREADS];
  struct Work work[THREADS];
  int t;
  (void)nlhs;
  if (nrhs != 1 || !mxIsSparse(prhs[0]) || !mxIsDouble(prhs[0])) mexErrMsgTxt("A sparse double matrix, please!");
  plhs[0] = mxCreateDoubleMatrix(1, mxGetN(prhs[0]), mxREAL);
  pthread_barrier_init(&start, NULL, THREADS);
  for (t = 0; t < THREADS; ++t) {
    work[t].s = prhs[0];
    work[t].out = mxGetPr(plhs[0]);
    work[t].first = (mwSize)t;
    pthread_create(&threads[t], NULL, sum_columns, &work[t]);
  }
  for (t = 0; t < THREADS; ++t) pthread_join(threads[t], NULL);
  pthread_barrier_destroy(&start);
}
