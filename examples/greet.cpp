// greeting = greet(name): "Hello, NAME!" as a character row; called with no
// result, prints it. Text in, text out, in C++.
#include <string>
#include <vector>

#include "mex.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 1) mexErrMsgTxt("One input argument is required!");
  if (nlhs > 1) mexErrMsgTxt("Too many output arguments!");
  if (!mxIsChar(prhs[0])) mexErrMsgTxt("The name must be text!");

  // mxGetString writes the text and its terminating zero.
  std::vector<char> name(mxGetNumberOfElements(prhs[0]) + 1);
  if (mxGetString(prhs[0], name.data(), name.size()) != 0) mexErrMsgTxt("The name must be plain text!");
  const std::string greeting = "Hello, " + std::string(name.data()) + "!";

  if (nlhs == 0) {
    mexPrintf("%s\n", greeting.c_str());
  } else {
    plhs[0] = mxCreateString(greeting.c_str());
  }
}
