// Choosing an axis's limits and ticks from the data it shows.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace mexhost::graphics {

struct AxisScale {
  double low = 0, high = 1;   // the limits, low < high; the outer ticks
  std::vector<double> ticks;  // evenly spaced from low to high
  std::vector<std::string> labels;  // one per tick, as short as the spacing allows
};

// Ticks at a round spacing (1, 2 or 5 times a power of ten) giving at least
// four intervals, with the limits rounded out to ticks. Values that are not
// finite are left out; with none left the scale is 0 to 1, and a single
// value gets room on both sides.
AxisScale scale_for(std::span<const double> values);

}  // namespace mexhost::graphics
