// The sample table that trigcurves and widecurves plot.
#pragma once

#include <array>

#include "mx.h"

// Creates two real double arrays and gives back their handles, abscissa
// first: the abscissa (1 by 63) holds t(0) = 0 and t(i + 1) = t(i) + 0.1,
// accumulated by repeated addition; the ordinates (2 by 63) hold sin(t(i))
// in row 1 and cos(t(i)) in row 2. Both are left to the host.
std::array<mxArray*, 2> build_curve_samples();
