// charrows(text): with exactly one result requested, a copy of a character
// array with its own dimensions; otherwise the array printed one line per
// row, line r running through row r of every page in turn.
#include <string.h>

#include "mex.h"
#include "utf8_bytes.h"

namespace {

// Prints line r: every element whose linear index leaves remainder r by m.
void print_rows_exact(const mxChar* codes, size_t n, size_t m) {
  mxChar* row = static_cast<mxChar*>(mxCalloc(n / (m == 0 ? 1 : m) + 1, sizeof(mxChar)));
  unsigned char bytes[4];
  for (size_t r = 0; r < m; ++r) {
    size_t length = 0;
    for (size_t k = r; k < n; k += m) row[length++] = codes[k];
    for (size_t i = 0; i < length;) {
      size_t count = utf8_next(row, length, i, bytes);
      for (size_t b = 0; b < count; ++b) mexPrintf("%c", bytes[b]);
    }
    mexPrintf("\n");
  }
  mxFree(row);
}

}  // namespace

extern "C" void mexFunction(int result_count, mxArray* results[], int arg_count, const mxArray* args[]) {
  if (arg_count < 1) mexErrMsgTxt("Wrong number of input arguments!");
  if (!mxIsChar(args[0])) mexErrMsgTxt("String input is required!");

  size_t n = mxGetNumberOfElements(args[0]);
  char* buffer = static_cast<char*>(mxCalloc(n + 1, 1));
  const size_t* dims = mxGetDimensions_730(args[0]);
  size_t m = dims[0];
  size_t dim_count = mxGetNumberOfDimensions_730(args[0]);
  int cut_short = mxGetString_730(args[0], buffer, n + 1);
  // Text beyond plain ASCII, or holding a zero character, does not survive
  // the byte buffer: copy or print the character codes themselves.
  bool exact = cut_short != 0 || strlen(buffer) != n;

  if (result_count == 1) {
    mxArray* copy = mxCreateCharArray_730(dim_count, dims);
    results[0] = copy;
    mxChar* codes = static_cast<mxChar*>(mxGetData(copy));
    if (exact) {
      if (n != 0) memcpy(codes, mxGetChars(args[0]), n * sizeof(mxChar));
    } else {
      for (size_t i = 0; i < n; ++i) codes[i] = static_cast<mxChar>(buffer[i]);
    }
  } else if (exact) {
    print_rows_exact(mxGetChars(args[0]), n, m);
  } else {
    for (size_t r = 0; r < m; ++r) {
      for (size_t k = r; k < n; k += m) mexPrintf("%c", buffer[k]);
      mexPrintf("\n");
    }
  }
  mxFree(buffer);
}
