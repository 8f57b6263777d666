// Drawing a figure with cairo: the axes box, ticks and tick labels, and each
// line in its colour and width.
#pragma once

#include <cairo.h>

#include "graphics_objects.h"

namespace mexhost::graphics {

// Draws onto cr, whose units are points. On a raster target lines thinner
// than one pixel are drawn one pixel wide, so that they show.
void draw_figure(cairo_t* cr, const Figure& figure, bool raster);

}  // namespace mexhost::graphics
