// Where an axes and its data land on a figure.
#pragma once

#include "axis_scale.h"
#include "graphics_objects.h"

namespace mexhost::graphics {

// A figure's size in points; its PNG has one pixel per point.
inline constexpr double kFigureWidth = 560, kFigureHeight = 420;

struct PlotFrame {
  // The axes box, in points from the figure's top left corner. The half
  // points put its one-point edges on whole pixels.
  double left = 60.5, top = 25.5, width = 475, height = 350;
  AxisScale x, y;

  double to_x(double value) const { return left + (value - x.low) / (x.high - x.low) * width; }
  double to_y(double value) const { return top + height - (value - y.low) / (y.high - y.low) * height; }
};

// The frame whose scales show every point of every line of the axes.
PlotFrame frame_of(const Axes& axes);

}  // namespace mexhost::graphics
