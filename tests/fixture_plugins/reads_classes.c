/* reads_classes(read, x, ...): an ordinary C plug-in that reads the data of
 * each argument after the first in the way the named read does, asking its
 * class (or whether it is sparse) or not, as plug-ins do. Gives the sum of what the reads gave: for
 * most, how many of the pointers they got were not null. */
#include <string.h>

#include "mex.h"

static int got(const void *p) { return p != NULL; }

static int pr(const mxArray *a) { return got(mxGetPr(a)); }
static int pi(const mxArray *a) { return got(mxGetPi(a)); }
static int data(const mxArray *a) { return got(mxGetData(a)); }
static int doubles(const mxArray *a) { return got(mxGetDoubles(a)); }
/* A null pointer for another class ends the call. The sanitizers' null check
   would report the read before it faults, so it is left out here. */
__attribute__((no_sanitize("null"))) static int doubles_unchecked(const mxArray *a) { return mxGetDoubles(a)[0] != 0; }
static int int32s(const mxArray *a) { return got(mxGetInt32s(a)); }
static int logicals(const mxArray *a) { return got(mxGetLogicals(a)); }
/* The typed accessors as the class test. */
static int first_answer(const mxArray *a) { return got(mxGetDoubles(a)) || got(mxGetInt32s(a)); }
static int is_double(const mxArray *a) {
  if (!mxIsDouble(a)) mexErrMsgTxt("Double input, please!");
  return got(mxGetPr(a));
}
static int is_numeric(const mxArray *a) { return mxIsNumeric(a) ? got(mxGetPr(a)) : 0; }
static int class_id_after(const mxArray *a) {
  int answer = got(mxGetPr(a));
  return mxGetClassID(a) == mxDOUBLE_CLASS ? answer : -1;
}
static int element_size(const mxArray *a) { return mxGetElementSize(a) == sizeof(double) ? got(mxGetPr(a)) : 0; }
/* Whether it is sparse asked before the read (a sparse one counts twice), or after it. */
static int sparse_then_pr(const mxArray *a) {
  int sparse = mxIsSparse(a);
  return got(mxGetPr(a)) + sparse;
}
static int jc_after(const mxArray *a) {
  int answer = got(mxGetPr(a));
  return mxGetJc(a) != NULL ? answer : -1;
}
static int pr_then_fail(const mxArray *a) {
  (void)mxGetPr(a);
  mexErrMsgTxt("Failed on purpose!");
  return 0;
}

static const struct {
  const char *name;
  int (*read)(const mxArray *a);
} reads[] = {
    {"pr", pr},
    {"pi", pi},
    {"data", data},
    {"doubles", doubles},
    {"doubles_unchecked", doubles_unchecked},
    {"int32s", int32s},
    {"logicals", logicals},
    {"first_answer", first_answer},
    {"is_double", is_double},
    {"is_numeric", is_numeric},
    {"class_id_after", class_id_after},
    {"element_size", element_size},
    {"sparse_then_pr", sparse_then_pr},
    {"jc_after", jc_after},
    {"pr_then_fail", pr_then_fail},
};

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  char name[32];
  int (*read)(const mxArray *a) = NULL;
  int k, total = 0;
  size_t i;
  (void)nlhs;
  if (nrhs < 1 || mxGetString(prhs[0], name, sizeof name) != 0) mexErrMsgTxt("A read, please!");
  for (i = 0; i < sizeof reads / sizeof reads[0]; ++i)
    if (strcmp(reads[i].name, name) == 0) read = reads[i].read;
  if (read == NULL) mexErrMsgTxt("Unknown read!");
  for (k = 1; k < nrhs; ++k) total += read(prhs[k]);
  plhs[0] = mxCreateDoubleScalar(total);
}
