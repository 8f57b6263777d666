/* colstats: nested struct and cell results, in the manner of the toolboxes
 * that describe data as struct arrays.
 *   info = colstats(X)          1-by-n struct array, one element per column:
 *                                 name ('c1', 'c2', ...), range [min max],
 *                                 summary (a struct: mean, count), and
 *                                 negatives (a cell of the negative values'
 *                                 rows, one cell per sign block)
 *   info = colstats(X, opts)    opts.names (a cell of n strings) names the
 *                                 columns; opts.tag (any value) adds a field
 *                                 tag to every element, holding a copy
 *   t = colstats('fields', s)   a k-by-2 cell of s's field names and classes */
#include <stdio.h>
#include <string.h>

#include "mex.h"

static const char *element_fields[] = {"name", "range", "summary", "negatives"};
static const char *summary_fields[] = {"mean", "count"};

static mxArray *summary_of(const double *col, mwSize m) {
  mxArray *s = mxCreateStructMatrix(1, 1, 2, summary_fields);
  double sum = 0;
  mwSize i;
  for (i = 0; i < m; ++i) sum += col[i];
  mxSetFieldByNumber(s, 0, 0, mxCreateDoubleScalar(m ? sum / (double)m : mxGetNaN()));
  mxSetFieldByNumber(s, 0, 1, mxCreateDoubleScalar((double)m));
  return s;
}

/* The negative values' rows (from 1), one row vector per run of them. */
static mxArray *negative_runs(const double *col, mwSize m) {
  mwSize runs = 0, i, r = 0;
  mxArray *c;
  for (i = 0; i < m; ++i)
    if (col[i] < 0 && (i == 0 || col[i - 1] >= 0)) ++runs;
  c = mxCreateCellMatrix(1, runs);
  for (i = 0; i < m; ++i) {
    mwSize end = i, k;
    mxArray *rows;
    if (!(col[i] < 0)) continue;
    while (end < m && col[end] < 0) ++end;
    rows = mxCreateDoubleMatrix(1, end - i, mxREAL);
    for (k = i; k < end; ++k) mxGetPr(rows)[k - i] = (double)(k + 1);
    mxSetCell(c, r++, rows);
    i = end;
  }
  return c;
}

static void describe_columns(mxArray *plhs[], const mxArray *x, const mxArray *opts) {
  mwSize m = mxGetM(x), n = mxGetN(x), j, i;
  const mxArray *names = NULL;
  const mxArray *tag = NULL;
  int tag_field = -1;
  mxArray *info;
  if (opts != NULL) {
    if (!mxIsStruct(opts) || mxGetNumberOfElements(opts) != 1)
      mexErrMsgIdAndTxt("colstats:badOptions", "The options must be a scalar struct.");
    names = mxGetField(opts, 0, "names");
    tag = mxGetField(opts, 0, "tag");
    if (names != NULL && (!mxIsCell(names) || mxGetNumberOfElements(names) != n))
      mexErrMsgIdAndTxt("colstats:badNames", "opts.names must be a cell of %d names, one per column.", (int)n);
  }
  info = mxCreateStructMatrix(1, n, 4, element_fields);
  if (tag != NULL) tag_field = mxAddField(info, "tag");
  for (j = 0; j < n; ++j) {
    const double *col = mxGetPr(x) + j * m;
    mxArray *range = mxCreateDoubleMatrix(1, 2, mxREAL);
    char name[32];
    if (names != NULL) {
      const mxArray *given = mxGetCell(names, j);
      if (given == NULL || !mxIsChar(given) || mxGetString(given, name, sizeof name) != 0)
        mexErrMsgIdAndTxt("colstats:badNames", "Name %d is not a string of at most 31 characters.", (int)(j + 1));
    } else {
      snprintf(name, sizeof name, "c%d", (int)(j + 1));
    }
    if (m > 0) {
      double lo = col[0], hi = col[0];
      for (i = 1; i < m; ++i) {
        if (col[i] < lo) lo = col[i];
        if (col[i] > hi) hi = col[i];
      }
      mxGetPr(range)[0] = lo;
      mxGetPr(range)[1] = hi;
    }
    mxSetFieldByNumber(info, j, 0, mxCreateString(name));
    mxSetFieldByNumber(info, j, 1, range);
    mxSetFieldByNumber(info, j, 2, summary_of(col, m));
    mxSetFieldByNumber(info, j, 3, negative_runs(col, m));
    if (tag_field >= 0) mxSetFieldByNumber(info, j, tag_field, mxDuplicateArray(tag));
  }
  plhs[0] = info;
}

static void list_fields(mxArray *plhs[], const mxArray *s) {
  int k, nfields;
  mxArray *t;
  if (!mxIsStruct(s))
    mexErrMsgIdAndTxt("colstats:notStruct", "colstats('fields', s) needs a struct, not %s.", mxGetClassName(s));
  nfields = mxGetNumberOfFields(s);
  t = mxCreateCellMatrix(nfields, 2);
  for (k = 0; k < nfields; ++k) {
    const mxArray *value = mxGetNumberOfElements(s) ? mxGetFieldByNumber(s, 0, k) : NULL;
    mxSetCell(t, k, mxCreateString(mxGetFieldNameByNumber(s, k)));
    mxSetCell(t, nfields + k, mxCreateString(value ? mxGetClassName(value) : "double"));
  }
  plhs[0] = t;
}

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  (void)nlhs;
  if (nrhs == 2 && mxIsChar(prhs[0])) {
    char command[8];
    if (mxGetString(prhs[0], command, sizeof command) != 0 || strcmp(command, "fields") != 0)
      mexErrMsgIdAndTxt("colstats:usage", "The only command is 'fields'.");
    list_fields(plhs, prhs[1]);
    return;
  }
  if (nrhs < 1 || nrhs > 2) mexErrMsgIdAndTxt("colstats:usage", "colstats(X) or colstats(X, opts).");
  if (!mxIsDouble(prhs[0]) || mxIsComplex(prhs[0]) || mxIsSparse(prhs[0]) || mxGetNumberOfDimensions(prhs[0]) != 2)
    mexErrMsgIdAndTxt("colstats:badData", "X must be a real full double matrix.");
  describe_columns(plhs, prhs[0], nrhs == 2 ? prhs[1] : NULL);
}
