#include "build_curve_samples.h"

#include <cmath>
#include <cstddef>

std::array<mxArray*, 2> build_curve_samples() {
  constexpr std::size_t kSamples = 63;
  mxArray* abscissa = mxCreateDoubleMatrix_730(1, kSamples, mxREAL);
  mxArray* ordinates = mxCreateDoubleMatrix_730(2, kSamples, mxREAL);
  double* t_values = mxGetPr(abscissa);
  double* curves = mxGetPr(ordinates);

  // The first column is exact; each later one is the sine and cosine of the
  // accumulated t, so the points carry the sum's rounding.
  double t = 0.0, s = 0.0, c = 1.0;
  for (std::size_t i = 0; i < kSamples; ++i) {
    t_values[i] = t;
    curves[2 * i] = s;
    curves[2 * i + 1] = c;
    t = t + 0.1;
    if (i != kSamples - 1) {
      s = std::sin(t);
      c = std::cos(t);
    }
  }
  return {abscissa, ordinates};
}
