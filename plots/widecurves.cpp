// widecurves(): plots the same sine and cosine samples as trigcurves, then
// makes the first line ten times as wide.
#include "build_curve_samples.h"
#include "mex.h"

extern "C" void mexFunction(int result_count, mxArray* /*results*/[], int arg_count, const mxArray* /*args*/[]) {
  if (arg_count != 0) mexErrMsgTxt("Wrong number of input arguments!");
  if (result_count > 0) mexErrMsgTxt("Too many output arguments!");

  std::array<mxArray*, 2> samples = build_curve_samples();
  mxArray* lines[1] = {nullptr};
  mexCallMATLAB(1, lines, 2, samples.data(), "plot");
  // The first line's handle, if plot gave a double array holding one.
  const double* handles = lines[0] != nullptr && mxIsDouble(lines[0]) ? mxGetPr(lines[0]) : nullptr;
  if (handles == nullptr || mxGetNumberOfElements(lines[0]) == 0) mexErrMsgTxt("Plot returned no line handles!");
  const double first_line = handles[0];

  const mxArray* width = mexGet(first_line, "LineWidth");
  double* value = width != nullptr && mxIsDouble(width) ? mxGetPr(width) : nullptr;
  if (value == nullptr || mxGetNumberOfElements(width) == 0) mexErrMsgTxt("Line width could not be read!");
  value[0] = 10.0 * value[0];  // in the host's copy, which counts once it is set back
  mexSet(first_line, "LineWidth", const_cast<mxArray*>(width));
}
