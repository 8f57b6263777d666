/* tally: running totals kept between calls, in the manner of the plug-ins
 * that hold a table of open objects and give the user a handle to each.
 *   h = tally('open')            a new total, as a uint64 handle
 *   tally('add', h, x)           adds sum(x(:)) and keeps a copy of x
 *   [total, last] = tally('get', h)
 *   tally('close', h)
 *   n = tally('count')           the totals open
 * The table lives in scratch memory made persistent (grown with mxRealloc),
 * the kept copies are persistent arrays, the plug-in is locked while any
 * total is open, and its exit handler frees all of it. */
#include <string.h>

#include "mex.h"

typedef struct {
  uint64_T id; /* 0 for a free slot */
  double total;
  mxArray *last;
} Slot;

static Slot *slots = NULL;
static mwSize nslots = 0;
static uint64_T next_id = 1;

static void release_all(void) {
  mwSize k;
  for (k = 0; k < nslots; ++k)
    if (slots[k].id != 0) mxDestroyArray(slots[k].last);
  mxFree(slots);
  slots = NULL;
  nslots = 0;
}

static mwSize open_count(void) {
  mwSize k, n = 0;
  for (k = 0; k < nslots; ++k)
    if (slots[k].id != 0) ++n;
  return n;
}

static Slot *find(const mxArray *h) {
  uint64_T id;
  mwSize k;
  if (!mxIsUint64(h) || mxGetNumberOfElements(h) != 1)
    mexErrMsgIdAndTxt("tally:badHandle", "The handle must be a uint64 scalar from tally('open').");
  id = *(uint64_T *)mxGetData(h);
  for (k = 0; k < nslots; ++k)
    if (slots[k].id == id && id != 0) return &slots[k];
  mexErrMsgIdAndTxt("tally:badHandle", "No open total has handle %llu.", (unsigned long long)id);
  return NULL;
}

static mxArray *open_slot(void) {
  mwSize k;
  mxArray *h;
  for (k = 0; k < nslots && slots[k].id != 0; ++k) {
  }
  if (k == nslots) {
    mwSize grown = nslots == 0 ? 2 : 2 * nslots;
    slots = (Slot *)mxRealloc(slots, grown * sizeof(Slot));
    mexMakeMemoryPersistent(slots);
    memset(slots + nslots, 0, (grown - nslots) * sizeof(Slot));
    nslots = grown;
  }
  if (open_count() == 0) mexLock();
  slots[k].id = next_id++;
  slots[k].total = 0;
  slots[k].last = mxCreateDoubleMatrix(0, 0, mxREAL);
  mexMakeArrayPersistent(slots[k].last);
  h = mxCreateNumericMatrix(1, 1, mxUINT64_CLASS, mxREAL);
  *(uint64_T *)mxGetData(h) = slots[k].id;
  return h;
}

static void add(Slot *s, const mxArray *x) {
  mwSize n, k;
  const double *v;
  if (!mxIsDouble(x) || mxIsComplex(x) || mxIsSparse(x))
    mexErrMsgIdAndTxt("tally:badValue", "tally('add', h, x) needs a real full double x, not %s.", mxGetClassName(x));
  n = mxGetNumberOfElements(x);
  v = mxGetPr(x);
  for (k = 0; k < n; ++k) s->total += v[k];
  mxDestroyArray(s->last);
  s->last = mxDuplicateArray(x);
  mexMakeArrayPersistent(s->last);
}

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  char command[16];
  mexAtExit(release_all);
  if (nrhs < 1 || mxGetString(prhs[0], command, sizeof command) != 0)
    mexErrMsgIdAndTxt("tally:usage", "The first argument is a command: open, add, get, close or count.");
  if (strcmp(command, "open") == 0) {
    plhs[0] = open_slot();
  } else if (strcmp(command, "count") == 0) {
    plhs[0] = mxCreateDoubleScalar((double)open_count());
  } else if (nrhs < 2) {
    mexErrMsgIdAndTxt("tally:usage", "tally('%s', h, ...) needs a handle.", command);
  } else if (strcmp(command, "add") == 0) {
    if (nrhs != 3) mexErrMsgIdAndTxt("tally:usage", "tally('add', h, x) takes three arguments.");
    add(find(prhs[1]), prhs[2]);
  } else if (strcmp(command, "get") == 0) {
    Slot *s = find(prhs[1]);
    plhs[0] = mxCreateDoubleScalar(s->total);
    if (nlhs > 1) plhs[1] = mxDuplicateArray(s->last);
  } else if (strcmp(command, "close") == 0) {
    Slot *s = find(prhs[1]);
    mxDestroyArray(s->last);
    s->last = NULL;
    s->id = 0;
    if (open_count() == 0) mexUnlock();
  } else {
    mexErrMsgIdAndTxt("tally:usage", "Unknown command '%s'.", command);
  }
}
