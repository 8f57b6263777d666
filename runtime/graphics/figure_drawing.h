// Drawing a figure with cairo: the axes box, grid, ticks and their labels,
// each line in its colour, width, style and markers, clipped to the box, the
// title, the axis labels and the legend.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "figure_text.h"
#include "graphics_objects.h"

namespace mexhost::graphics {

// A text placed on the figure: it starts on its baseline at offset (dx, dy)
// from the anchor point, in a frame turned about the anchor by angle degrees
// (clockwise, as y grows downwards; -90 reads upwards). In points from the
// figure's top left.
struct PlacedText {
  std::string text;  // UTF-8
  TextStyle style;
  Rgb color;  // the colour cairo's source had
  double anchor_x = 0, anchor_y = 0, angle = 0, dx = 0, dy = 0;
};

struct DrawTarget {
  // Device pixels per point on a raster target, where lines are never drawn
  // thinner than a pixel and the box's edges fall on whole pixels; 0 for a
  // vector target.
  double pixels_per_point = 0;
  // Where the texts go when the target shows them itself; null when cairo
  // draws them.
  std::vector<PlacedText>* texts = nullptr;
};

// Draws the figure onto cr, whose user units are points from the figure's
// top left corner.
void draw_figure(cairo_t* cr, const Figure& figure, const DrawTarget& target);

// The figure drawn on a new image surface of its size at the given scale,
// which the caller destroys; its status tells whether drawing succeeded.
cairo_surface_t* draw_raster(const Figure& figure, double pixels_per_point);

}  // namespace mexhost::graphics
