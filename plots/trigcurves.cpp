// trigcurves(): plots 63 samples of sine and cosine from 0 in steps of 0.1
// and returns what the host's plot returns, the handles of the two lines.
#include "build_curve_samples.h"
#include "mex.h"

extern "C" void mexFunction(int result_count, mxArray* results[], int arg_count, const mxArray* /*args*/[]) {
  if (arg_count != 0) mexErrMsgTxt("Wrong number of input arguments!");
  if (result_count > 1) mexErrMsgTxt("Too many output arguments!");

  std::array<mxArray*, 2> samples = build_curve_samples();
  mexCallMATLAB(1, results, 2, samples.data(), "plot");
  // A host may come back from a failed call without raising.
  if (results[0] == nullptr) mexErrMsgTxt("Plot returned no line handles!");
}
