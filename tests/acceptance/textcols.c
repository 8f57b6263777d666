/* textcols: text in and out, in the manner of the plug-ins that format
 * reports and move strings between cells and character matrices.
 *   M = textcols('pad', c)            a char matrix of the cell's strings, one per
 *                                     row, padded with blanks
 *   c = textcols('rows', M)           the rows of a char matrix as a column cell,
 *                                     trailing blanks dropped
 *   textcols('table', names, values)  prints a row per name: the name left-aligned
 *                                     in 8 columns, the value in %8.3f, and its
 *                                     percentage of the total in %5.1f%%
 *   n = textcols('bytes', s)          the UTF-8 length of s
 * A name longer than 8 characters is warned of (textcols:longName) and cut. */
#include <string.h>

#include "mex.h"

static char *text_arg(const mxArray *a, const char *what) {
  char *s = mxArrayToString(a);
  if (s == NULL) mexErrMsgIdAndTxt("textcols:notText", "%s must be text, not %s.", what, mxGetClassName(a));
  return s;
}

static void pad(mxArray *plhs[], const mxArray *c) {
  mwSize n, k;
  char **rows;
  if (!mxIsCell(c)) mexErrMsgIdAndTxt("textcols:notCell", "textcols('pad', c) needs a cell of strings.");
  n = mxGetNumberOfElements(c);
  rows = (char **)mxCalloc(n, sizeof(char *));
  for (k = 0; k < n; ++k) {
    const mxArray *e = mxGetCell(c, k);
    rows[k] = e == NULL ? NULL : mxArrayToString(e);
    if (rows[k] == NULL) mexErrMsgIdAndTxt("textcols:notText", "Cell %d is not text.", (int)(k + 1));
  }
  plhs[0] = mxCreateCharMatrixFromStrings(n, (const char **)rows);
  for (k = 0; k < n; ++k) mxFree(rows[k]);
  mxFree(rows);
}

static void rows_of(mxArray *plhs[], const mxArray *m) {
  mwSize nrows, ncols, r, c, len;
  const mxChar *chars;
  mxArray *out;
  if (!mxIsChar(m) || mxGetNumberOfDimensions(m) != 2)
    mexErrMsgIdAndTxt("textcols:notText", "textcols('rows', M) needs a char matrix.");
  nrows = mxGetM(m);
  ncols = mxGetN(m);
  chars = mxGetChars(m);
  out = mxCreateCellMatrix(nrows, 1);
  for (r = 0; r < nrows; ++r) {
    mwSize dims[2];
    mxArray *row;
    len = ncols;
    while (len > 0 && chars[r + (len - 1) * nrows] == ' ') --len;
    dims[0] = 1;
    dims[1] = len;
    row = mxCreateCharArray(2, dims);
    for (c = 0; c < len; ++c) mxGetChars(row)[c] = chars[r + c * nrows];
    mxSetCell(out, r, row);
  }
  plhs[0] = out;
}

static void table(const mxArray *names, const mxArray *values) {
  mwSize n, k;
  double total = 0;
  const double *v;
  if (!mxIsCell(names) || !mxIsDouble(values) || mxGetNumberOfElements(values) != mxGetNumberOfElements(names))
    mexErrMsgIdAndTxt("textcols:usage", "textcols('table', names, values): a cell of names, a value each.");
  n = mxGetNumberOfElements(names);
  v = mxGetPr(values);
  for (k = 0; k < n; ++k) total += v[k];
  for (k = 0; k < n; ++k) {
    const mxArray *e = mxGetCell(names, k);
    char name[9];
    if (e == NULL || !mxIsChar(e)) mexErrMsgIdAndTxt("textcols:notText", "Name %d is not text.", (int)(k + 1));
    if (mxGetString(e, name, sizeof name) != 0)
      mexWarnMsgIdAndTxt("textcols:longName", "Name %d is longer than %d characters; it is cut.", (int)(k + 1),
                         (int)(sizeof name - 1));
    mexPrintf("%-8s%8.3f %5.1f%%\n", name, v[k], total != 0 ? 100 * v[k] / total : 0.0);
  }
  mexPrintf("%-8s%8.3f\n", "total", total);
}

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  char *command;
  (void)nlhs;
  if (nrhs < 2) mexErrMsgIdAndTxt("textcols:usage", "textcols(command, ...) needs a command and its arguments.");
  command = text_arg(prhs[0], "The command");
  if (strcmp(command, "pad") == 0) {
    pad(plhs, prhs[1]);
  } else if (strcmp(command, "rows") == 0) {
    rows_of(plhs, prhs[1]);
  } else if (strcmp(command, "table") == 0 && nrhs == 3) {
    table(prhs[1], prhs[2]);
  } else if (strcmp(command, "bytes") == 0) {
    char *s = text_arg(prhs[1], "s");
    plhs[0] = mxCreateDoubleScalar((double)strlen(s));
    mxFree(s);
  } else {
    mexErrMsgIdAndTxt("textcols:usage", "Unknown command '%s' or wrong arguments.", command);
  }
  mxFree(command);
}
