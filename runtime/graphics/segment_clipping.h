// Cutting a line's segments to a box in the data's own coordinates, so that
// what is drawn lies near the axes whatever the data and the limits.
#pragma once

#include "graphics_objects.h"

namespace mexhost::graphics {

struct DataPoint {
  double x = 0, y = 0;
};

// The limits widened by share of their range on each side, within the finite
// doubles.
Limits widened_by(Limits limits, double share);

// Cuts the segment from a to b, both finite, to the part inside the box;
// false when none of it is inside. Computed in halves, so that no
// difference of finite values overflows.
bool clip_segment(DataPoint& a, DataPoint& b, Limits x_box, Limits y_box);

}  // namespace mexhost::graphics
