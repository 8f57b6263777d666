/*
 * Follows a segment as t runs from 0 at a to 1 at b; each box edge raises enter or lowers leave
 * until the part inside is known or none is left.
 */
#include "segment_clipping.h"

#include <algorithm>
#include <cfloat>

namespace mexhost::graphics {

Limits widened_by(Limits limits, double share) {
  // Doubling the half range can overflow to infinity, so the room is capped at DBL_MAX.
  const double room = std::min((limits.high / 2 - limits.low / 2) * 2 * share, DBL_MAX);
  return {std::max(limits.low - room, -DBL_MAX), std::min(limits.high + room, DBL_MAX)};
}

bool clip_segment(DataPoint& a, DataPoint& b, Limits x_box, Limits y_box) {
  const double dx = b.x / 2 - a.x / 2, dy = b.y / 2 - a.y / 2;  // half the segment
  double enter = 0, leave = 1;
  // Each edge: the point at t is inside while t * step <= room.
  const double steps[4] = {-dx, dx, -dy, dy};
  const double rooms[4] = {a.x / 2 - x_box.low / 2, x_box.high / 2 - a.x / 2, a.y / 2 - y_box.low / 2,
                           y_box.high / 2 - a.y / 2};
  for (int k = 0; k < 4; ++k) {
    // Parallel to this edge, so no t crosses it: the segment is wholly outside or the edge cuts
    // nothing.
    if (steps[k] == 0) {
      if (rooms[k] < 0) return false;
      continue;
    }
    // With x from 0 to 10 and a box from 2 to 6, the left edge gives -1 / -5 = 0.2 and the right 3
    // / 5 = 0.6, so the ends become 2 and 6.
    const double t = rooms[k] / steps[k];  // may be infinite, which the bounds absorb
    if (steps[k] < 0) {
      enter = std::max(enter, t);
    } else {
      leave = std::min(leave, t);
    }
    if (enter > leave) return false;
  }
  const DataPoint from = a;
  if (leave < 1) b = {2 * (from.x / 2 + leave * dx), 2 * (from.y / 2 + leave * dy)};
  if (enter > 0) a = {2 * (from.x / 2 + enter * dx), 2 * (from.y / 2 + enter * dy)};
  return true;
}

}  // namespace mexhost::graphics
