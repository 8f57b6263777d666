// Where an axes, its labels and its data land on a figure.
#pragma once

#include <cmath>

#include "axis_scale.h"
#include "graphics_objects.h"

namespace mexhost::graphics {

// Distances of the layout, in points.
inline constexpr double kTickLength = 5;
inline constexpr double kTickLabelGap = 4;  // between the box and a tick label
inline constexpr double kLabelGap = 6;      // between tick labels and an axis label, or the box and the title
inline constexpr double kOuterPad = 10;     // the least room around everything drawn
inline constexpr double kColorbarGap = 10, kColorbarWidth = 14;  // between the box and a colorbar, and its width

// A value's place on a log axis: its exponent; none (NaN) for a value that
// is not positive, which is not drawn.
inline double to_exponent(double value) { return value > 0 ? std::log10(value) : NAN; }

struct PlotFrame {
  // The axes box, in points from the figure's top left corner.
  double left = 0, top = 0, width = 1, height = 1;
  AxisScale x, y;                     // a tick label left empty is not drawn, so that none overlap
  bool x_log = false, y_log = false;  // the scales are in exponents (to_exponent)
  bool y_reversed = false;            // y grows downwards
  double colorbar_left = 0;           // where the colorbar starts, when the axes show one
  Limits x_shown, y_shown;            // the limits, in data units: those set by hand exactly

  // A data value's coordinate on the scale, which to_x and to_y take.
  double scaled_x(double value) const { return x_log ? to_exponent(value) : value; }
  double scaled_y(double value) const { return y_log ? to_exponent(value) : value; }
  // A coordinate on the scale as a data value.
  double data_x(double scaled) const { return x_log ? std::pow(10.0, scaled) : scaled; }
  double data_y(double scaled) const { return y_log ? std::pow(10.0, scaled) : scaled; }

  double right() const { return left + width; }
  double bottom() const { return top + height; }
  // Where a coordinate on the scale within the limits, or not far outside
  // them, lands.
  double to_x(double value) const { return left + fraction(value, x) * width; }
  double to_y(double value) const {
    return y_reversed ? top + fraction(value, y) * height : bottom() - fraction(value, y) * height;
  }

  // How far across the limits the value is. The difference of the limits may
  // overflow; their halves' cannot.
  static double fraction(double value, const AxisScale& s) {
    const double range = s.high - s.low;
    if (std::isfinite(range)) return (value - s.low) / range;
    return (value / 2 - s.low / 2) / (s.high / 2 - s.low / 2);
  }
};

// The frame of axes of the figure: the limits and ticks that show its data or
// the limits set by hand, and a box inside the axes' region with margins that
// fit the labels, the title and the axis labels, as even on both sides as they
// allow (or the box set by hand).
PlotFrame frame_of(const Figure& figure, const Axes& axes);

// The values at the colormap's ends: those set, else the images' least and
// greatest (0 to 1 without images; a single value gets room on both sides).
Limits color_limits(const Axes& axes);
// The ticks and labels of the axes' colorbar.
AxisScale colorbar_scale(const Axes& axes);

}  // namespace mexhost::graphics
