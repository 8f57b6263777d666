#include "figure_drawing.h"

#include <algorithm>
#include <cmath>


#include "plot_frame.h"

namespace mexhost::graphics {

namespace {

constexpr double kFrameWidth = 1.0;  // box and tick lines, in points
constexpr double kTickLength = 5.0;
constexpr double kLabelSize = 10.0;
constexpr double kLabelGap = 4.0;

// Places the text's ink so that the point (x, y) lies align_x of the way
// across it and align_y of the way down it.
void draw_label(cairo_t* cr, const std::string& text, double x, double y, double align_x, double align_y) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  cairo_move_to(cr, x - extents.x_bearing - align_x * extents.width, y - extents.y_bearing - align_y * extents.height);
  cairo_show_text(cr, text.c_str());
}

// On a raster target one-point lines along whole-pixel centres stay crisp.
double on_pixel(double coordinate, bool raster) { return raster ? std::floor(coordinate) + 0.5 : coordinate; }

void draw_frame(cairo_t* cr, const PlotFrame& frame, bool raster) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, kFrameWidth);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_rectangle(cr, frame.left, frame.top, frame.width, frame.height);
  const double bottom = frame.top + frame.height, right = frame.left + frame.width;
  for (double tick : frame.x.ticks) {
    const double x = on_pixel(frame.to_x(tick), raster);
    cairo_move_to(cr, x, bottom);
    cairo_line_to(cr, x, bottom - kTickLength);
    cairo_move_to(cr, x, frame.top);
    cairo_line_to(cr, x, frame.top + kTickLength);
  }
  for (double tick : frame.y.ticks) {
    const double y = on_pixel(frame.to_y(tick), raster);
    cairo_move_to(cr, frame.left, y);
    cairo_line_to(cr, frame.left + kTickLength, y);
    cairo_move_to(cr, right, y);
    cairo_line_to(cr, right - kTickLength, y);
  }
  cairo_stroke(cr);

  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kLabelSize);
  for (std::size_t k = 0; k < frame.x.ticks.size(); ++k)
    draw_label(cr, frame.x.labels[k], frame.to_x(frame.x.ticks[k]), bottom + kLabelGap, 0.5, 0.0);
  for (std::size_t k = 0; k < frame.y.ticks.size(); ++k)
    draw_label(cr, frame.y.labels[k], frame.left - kLabelGap, frame.to_y(frame.y.ticks[k]), 1.0, 0.5);
}

// A point that is not finite breaks the line, as a gap.
void draw_line(cairo_t* cr, const PlotFrame& frame, const Line& line, bool raster) {
  const std::size_t points = std::min(line.x.size(), line.y.size());
  bool drawing = false;
  for (std::size_t i = 0; i < points; ++i) {
    if (!std::isfinite(line.x[i]) || !std::isfinite(line.y[i])) {
      drawing = false;
      continue;
    }
    const double x = frame.to_x(line.x[i]), y = frame.to_y(line.y[i]);
    if (drawing) {
      cairo_line_to(cr, x, y);
    } else {
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x, y);  // a lone point still shows as a dot
      drawing = true;
    }
  }
  cairo_set_source_rgb(cr, line.color.red, line.color.green, line.color.blue);
  cairo_set_line_width(cr, raster ? std::max(line.width, 1.0) : line.width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

}  // namespace

void draw_figure(cairo_t* cr, const Figure& figure, bool raster) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  if (!figure.axes) return;
  const PlotFrame frame = frame_of(*figure.axes);
  draw_frame(cr, frame, raster);
  for (const Line& line : figure.axes->lines) draw_line(cr, frame, line, raster);
}

}  // namespace mexhost::graphics
