// Choosing an axis's limits and ticks, and the ticks' labels.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "graphics_objects.h"

namespace mexhost::graphics {

struct AxisScale {
  double low = 0, high = 1;         // the limits, low < high, both finite
  std::vector<double> ticks;        // evenly spaced, ascending, within the limits
  std::vector<std::string> labels;  // one per tick, as short as the spacing allows
};

// The smallest and largest finite value; none when no value is finite.
std::optional<Limits> data_extent(std::span<const double> values);

// Limits that show the values, rounded out to ticks at a round spacing (1, 2
// or 5 times a power of ten) of at most max_intervals intervals. With no
// finite value the scale is 0 to 1, and a single value gets room on both
// sides. At the edges of double precision or of the double range, where round
// ticks cannot be had, the limits are the data's own ends.
AxisScale scale_for(std::span<const double> values, int max_intervals = 10);

// Ticks at a round spacing between limits given by hand, which stay as
// given; ticks at the limits themselves where fewer than two round ones fit.
AxisScale scale_within(Limits limits, int max_intervals = 10);

// A logarithmic axis's scale, in powers of ten: its limits, ticks and the
// values taken are exponents (log10 of the data; others than finite are
// left out). log_scale_for rounds the limits out to whole powers, with ticks
// at every power or at every second, fifth, ... so that at most max_intervals
// fit; log_scale_within keeps limits given by hand, its ticks the whole
// powers within them, or the limits themselves where fewer than two fit.
// Labels read 10 with the exponent raised (10², 10⁻³).
AxisScale log_scale_for(std::span<const double> exponents, int max_intervals = 10);
AxisScale log_scale_within(Limits exponents, int max_intervals = 10);

// The label of a tick with the given spacing: negative numbers take a true
// minus sign (U+2212), and no label has more digits than the spacing needs.
std::string tick_label(double value, double spacing);

}  // namespace mexhost::graphics
