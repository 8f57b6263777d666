// echotext(text): returns the characters of a character array as one row, or
// with no result requested prints them on one line of the console.
#include <string.h>

#include "mex.h"
#include "utf8_bytes.h"

namespace {

// Text beyond plain ASCII, or holding a zero character, does not survive the
// byte buffer (its UTF-8 is longer than n, or stops early): copy or print
// the character codes themselves.
void echo_exact(int result_count, mxArray* results[], const mxArray* text, size_t n) {
  const mxChar* codes = mxGetChars(text);
  if (result_count == 1) {
    const size_t dims[2] = {1, n};
    mxArray* row = mxCreateCharArray_730(2, dims);
    if (n != 0) memcpy(mxGetChars(row), codes, n * sizeof(mxChar));
    results[0] = row;
    return;
  }
  unsigned char bytes[4];
  for (size_t i = 0; i < n;) {
    size_t length = utf8_next(codes, n, i, bytes);
    for (size_t b = 0; b < length; ++b) mexPrintf("%c", bytes[b]);
  }
  mexPrintf("\n");
}

}  // namespace

extern "C" void mexFunction(int result_count, mxArray* results[], int arg_count, const mxArray* args[]) {
  if (arg_count != 1) mexErrMsgTxt("Wrong number of input arguments!");
  if (result_count > 1) mexErrMsgTxt("Too many output arguments!");
  if (!mxIsChar(args[0])) mexErrMsgTxt("String input is required!");

  size_t n = mxGetNumberOfElements(args[0]);
  char* buffer = static_cast<char*>(mxCalloc(n + 1, 1));
  int cut_short = mxGetString_730(args[0], buffer, n + 1);
  if (cut_short != 0 || strlen(buffer) != n) {
    mxFree(buffer);
    echo_exact(result_count, results, args[0], n);
    return;
  }
  if (result_count == 1) {
    results[0] = mxCreateString(buffer);
  } else {
    for (size_t i = 0; i < n; ++i) mexPrintf("%c", buffer[i]);
    mexPrintf("\n");
  }
  mxFree(buffer);
}
