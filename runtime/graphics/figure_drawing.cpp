/*
 * Draws a figure through one cairo context, in points from its top left corner. draw_figure paints
 * the page white and passes each axes to draw_axes, which works out one PlotFrame and hands it to
 * the drawing steps to turn data values into points. The order of those steps is the stacking
 * order: grid, then images, fills and lines under a clip to the box, then markers, box, texts,
 * labels, legend and colorbar. Painter goes along with the context and settles line widths, pixel
 * alignment and whether a text is drawn or collected. The steps share the context's colour, dash
 * and path, so what one leaves behind reaches the next.
 */
#include "figure_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "plot_frame.h"
#include "segment_clipping.h"

namespace mexhost::graphics {

namespace {

constexpr double kFrameWidth = 1.0;  // box and tick lines, in points
constexpr double kGridGrey = 0.85;
// In points: the gap between legend and box, the padding inside the legend, and the length of a
// line sample.
constexpr double kLegendInset = 8, kLegendPad = 5, kLegendSample = 24;
constexpr double kLeastVectorWidth = 0.01;  // points

// Borrows the context and keeps a reference to the target, not a copy, so both must outlive the
// painter.
class Painter {
 public:
  Painter(cairo_t* cr, const Figure& figure, const DrawTarget& target)
      : cr_(cr), target_(target), diagonal_(std::hypot(figure.width, figure.height)) {}

  cairo_t* cr() const { return cr_; }
  // A scale of 0 marks a vector target.
  bool raster() const { return target_.pixels_per_point > 0; }

  // A line width that draws: at least a pixel on a raster, and no wider than
  // twice the figure's diagonal, which covers the figure already.
  double drawn_width(double width) const {
    // At 2 pixels per point the least width is 0.5, so a line of 0.1 is raised to 0.5 and one of 3
    // stays. std::clamp needs least to be no more than the upper bound, so the figure's diagonal
    // must be at least half a pixel.
    const double least = raster() ? 1 / target_.pixels_per_point : kLeastVectorWidth;
    return std::clamp(width, least, 2 * diagonal_);
  }
  double longest() const { return 2 * diagonal_; }

  // On a raster, moves a coordinate of an edge drawn kFrameWidth wide onto
  // the centre of its pixels, so that it shows crisp.
  double on_pixels(double coordinate) const {
    if (!raster()) return coordinate;
    const double scale = target_.pixels_per_point;
    // An edge an odd number of pixels wide is centred in the middle of a pixel, an even one on the
    // border between two. At scale 1 the edge is 1 pixel and 10.3 becomes 10.5; at scale 2 it is 2
    // pixels and 10.3 becomes floor(20.6) / 2 = 10.
    const double pixels = std::max(1.0, std::round(kFrameWidth * scale));
    const double offset = std::fmod(pixels, 2.0) == 1 ? 0.5 : 0.0;
    return (std::floor(coordinate * scale) + offset) / scale;
  }

  // Places text so that the point (x, y) lies align_x of the way across its
  // ink and align_y of the way down it; turned by angle degrees about (x, y).
  void text(const std::string& s, TextStyle style, double x, double y, double align_x, double align_y,
            double angle = 0) {
    // Lets callers pass titles and labels without checking that they are set.
    if (s.empty()) return;
    const TextInk ink = measure_text(cr_, s, style);
    // The bearings lead from the text's start on the baseline to the top left of its ink. Taking
    // them off puts that corner on the anchor, and the align shares then shift it back by part of
    // the ink. With a bearing of 1, a width of 20 and align_x 0.5, dx is -1 - 10 = -11.
    const double dx = -ink.x_bearing - align_x * ink.width, dy = -ink.y_bearing - align_y * ink.height;
    if (target_.texts != nullptr) {
      // Callers set the colour on the context beforehand, so it has to be read back from there.
      // Black stays when the source is not a plain colour.
      double red = 0, green = 0, blue = 0, alpha = 1;
      cairo_pattern_get_rgba(cairo_get_source(cr_), &red, &green, &blue, &alpha);
      target_.texts->push_back(PlacedText{s, style, Rgb{red, green, blue}, x, y, angle, dx, dy});
      return;
    }
    cairo_save(cr_);
    // Moving before turning makes (x, y) the centre of the turn, and dx and dy then count along
    // the turned axes, as they do in a PlacedText.
    cairo_translate(cr_, x, y);
    cairo_rotate(cr_, angle * std::numbers::pi / 180);
    cairo_move_to(cr_, dx, dy);
    cairo_show_text(cr_, s.c_str());
    cairo_restore(cr_);
  }

 private:
  cairo_t* cr_;
  const DrawTarget& target_;
  double diagonal_;
};

void set_color(cairo_t* cr, const Rgb& c) { cairo_set_source_rgb(cr, c.red, c.green, c.blue); }

void draw_grid(Painter& p, const PlotFrame& frame, const Axes& axes) {
  if (!axes.x_grid && !axes.y_grid) return;
  cairo_t* cr = p.cr();
  cairo_set_source_rgb(cr, kGridGrey, kGridGrey, kGridGrey);
  cairo_set_line_width(cr, p.drawn_width(0.5));
  // The two choices differ in kind, so the loop runs over a temporary: a copy of the ticks, or an
  // empty vector when this direction has no grid. It lives until the loop ends.
  for (double tick : axes.x_grid ? frame.x.ticks : std::vector<double>{}) {
    const double x = p.on_pixels(frame.to_x(tick));
    cairo_move_to(cr, x, frame.top);
    cairo_line_to(cr, x, frame.bottom());
  }
  for (double tick : axes.y_grid ? frame.y.ticks : std::vector<double>{}) {
    const double y = p.on_pixels(frame.to_y(tick));
    cairo_move_to(cr, frame.left, y);
    cairo_line_to(cr, frame.right(), y);
  }
  cairo_stroke(cr);
}

// Runs after the lines and outside their clip, so that data touching the edge does not cover the
// box and the outer half of its line is not cut away.
void draw_box_and_ticks(Painter& p, const PlotFrame& frame) {
  cairo_t* cr = p.cr();
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, kFrameWidth);
  // Strokes of lines and markers leave their own caps behind; a round one would lengthen each tick
  // by half the line width.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_dash(cr, nullptr, 0, 0);
  const double left = p.on_pixels(frame.left), right = p.on_pixels(frame.right());
  const double top = p.on_pixels(frame.top), bottom = p.on_pixels(frame.bottom());
  // The size comes from the snapped edges, so that all four sides land on pixel centres; the
  // frame's own width could put the far side between pixels.
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  for (double tick : frame.x.ticks) {
    const double x = p.on_pixels(frame.to_x(tick));
    cairo_move_to(cr, x, bottom);
    // Ticks point into the box: y grows downwards, so the bottom ones subtract and the top ones
    // add.
    cairo_line_to(cr, x, bottom - kTickLength);
    cairo_move_to(cr, x, top);
    cairo_line_to(cr, x, top + kTickLength);
  }
  for (double tick : frame.y.ticks) {
    const double y = p.on_pixels(frame.to_y(tick));
    cairo_move_to(cr, left, y);
    cairo_line_to(cr, left + kTickLength, y);
    cairo_move_to(cr, right, y);
    cairo_line_to(cr, right - kTickLength, y);
  }
  cairo_stroke(cr);
}

// Gives 0 when there are no labels, which leaves the y label at its plain gaps from the box.
double widest_label(cairo_t* cr, const AxisScale& scale) {
  double most = 0;
  for (const std::string& label : scale.labels) most = std::max(most, measure_text(cr, label, kTickText).width);
  return most;
}

void draw_labels(Painter& p, const PlotFrame& frame, const Axes& axes) {
  cairo_t* cr = p.cr();
  cairo_set_source_rgb(cr, 0, 0, 0);
  // Labels belong to ticks by index, so a scale must hold at least as many labels as ticks. The
  // alignment hangs each label's ink centred below its tick.
  for (std::size_t k = 0; k < frame.x.ticks.size(); ++k)
    p.text(frame.x.labels[k], kTickText, frame.to_x(frame.x.ticks[k]), frame.bottom() + kTickLabelGap, 0.5, 0);
  // Here the ink ends at the gap left of the box and is centred on the tick's height.
  for (std::size_t k = 0; k < frame.y.ticks.size(); ++k)
    p.text(frame.y.labels[k], kTickText, frame.left - kTickLabelGap, frame.to_y(frame.y.ticks[k]), 1, 0.5);
  const double centre_x = frame.left + frame.width / 2, centre_y = frame.top + frame.height / 2;
  p.text(axes.title, kTitleText, centre_x, frame.top - kLabelGap, 0.5, 1);
  // Digits stand in for the real tick labels, so the x label keeps the same distance whatever they
  // say, even when there are none.
  const double tick_label_height = measure_text(cr, "0123456789", kTickText).height;
  p.text(axes.x_label, kLabelText, centre_x, frame.bottom() + kTickLabelGap + tick_label_height + kLabelGap, 0.5, 0);
  // Turned to read upwards, its ink's bottom faces the labels.
  const double y_label_right = frame.left - kTickLabelGap - widest_label(cr, frame.y) - kLabelGap;
  p.text(axes.y_label, kLabelText, y_label_right, centre_y, 0.5, 1, -90);
}

// Lengths of dash and gap in turn, in points. They grow with the line but not below a unit of 1,
// so thin lines keep visible dashes: "--" at width 2 gives 12 and 8, at width 0.5 still 6 and 4.
// Other styles give an empty list, which means solid.
std::vector<double> dash_pattern(const std::string& style, double width) {
  const double unit = std::max(width, 1.0);
  if (style == "--") return {6 * unit, 4 * unit};
  if (style == ":") return {unit, 2.5 * unit};
  if (style == "-.") return {6 * unit, 3 * unit, unit, 3 * unit};
  return {};
}

// Strokes and uses up the current path in the current colour, so both must be set before the call.
void stroke_styled(cairo_t* cr, const std::string& style, double width) {
  const std::vector<double> dashes = dash_pattern(style, width);
  cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
  cairo_set_line_width(cr, width);
  // Round caps turn a segment of no length into a dot, which a lone point of a solid line relies
  // on. On dashes they would eat into the gaps: at width 2 the 5 point gap of ":" would shrink to
  // 3.
  cairo_set_line_cap(cr, dashes.empty() ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  // Later strokes, such as the legend's border and the colorbar's outline, set no dash themselves
  // and would come out dashed.
  cairo_set_dash(cr, nullptr, 0, 0);
}

// One marker of the given size (points across) centred on (x, y), in the
// current colour, filled with face when there is one.
void draw_marker(cairo_t* cr, const std::string& marker, double x, double y, double size, double width,
                 const std::optional<Rgb>& face) {
  const double r = size / 2;
  // A text drawn before, as in the legend, leaves a current point that cairo_restore does not
  // remove. Without a fresh path, the first cairo_line_to or cairo_arc below would draw a line
  // from there.
  cairo_new_path(cr);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_dash(cr, nullptr, 0, 0);
  // Corners are given in half sizes from the centre, with y downwards. On the empty path the first
  // cairo_line_to acts as a move.
  auto polygon = [&](std::initializer_list<std::pair<double, double>> corners) {
    for (auto [cx, cy] : corners) cairo_line_to(cr, x + cx * r, y + cy * r);
    cairo_close_path(cr);
  };
  auto cross = [&](double reach) {
    cairo_move_to(cr, x - reach, y - reach);
    cairo_line_to(cr, x + reach, y + reach);
    cairo_move_to(cr, x - reach, y + reach);
    cairo_line_to(cr, x + reach, y - reach);
  };
  auto plus = [&] {
    cairo_move_to(cr, x - r, y);
    cairo_line_to(cr, x + r, y);
    cairo_move_to(cr, x, y - r);
    cairo_line_to(cr, x, y + r);
  };
  // Only the first character counts; an empty or unknown marker reaches the default and draws
  // nothing.
  switch (marker[0]) {
    case 'o': cairo_arc(cr, x, y, r, 0, 2 * std::numbers::pi); break;
    case '.':
      // A dot is filled in the line's colour and ignores face. Its radius is a sixth of the size,
      // but it is never thinner than the line: size 6 with width 0.5 gives a radius of 1.
      cairo_arc(cr, x, y, std::max(size / 6, width / 2), 0, 2 * std::numbers::pi);
      cairo_fill(cr);
      return;
    case '+': plus(); break;
    // Makes the diagonal arms as long as those of the plus: at size 10, r is 5 and the reach 3.54,
    // whose diagonal is 5 again.
    case 'x': cross(r * std::numbers::sqrt2 / 2); break;
    case '*':
      plus();
      cross(r * std::numbers::sqrt2 / 2);
      break;
    case 's': cairo_rectangle(cr, x - r, y - r, size, size); break;
    case 'd': polygon({{0, -1.2}, {1, 0}, {0, 1.2}, {-1, 0}}); break;
    case '^': polygon({{0, -1}, {1, 1}, {-1, 1}}); break;
    case 'v': polygon({{0, 1}, {1, -1}, {-1, -1}}); break;
    case '<': polygon({{-1, 0}, {1, -1}, {1, 1}}); break;
    case '>': polygon({{1, 0}, {-1, -1}, {-1, 1}}); break;
    default: return;
  }
  if (face) {
    // Setting the face colour makes the context drop its present source, so a reference of our own
    // keeps the edge's colour alive until it is put back.
    cairo_pattern_t* edge = cairo_pattern_reference(cairo_get_source(cr));
    set_color(cr, *face);
    // Keeps the path, which the stroke below needs for the edge.
    cairo_fill_preserve(cr);
    cairo_set_source(cr, edge);
    cairo_pattern_destroy(edge);
  }
  cairo_stroke(cr);
}

// The line's segments cut to a little more than the box, where its stroke
// may still reach in; the clip to the box cuts the rest. A point that is not
// finite breaks the line, as a gap; a lone point shows as a dot.
void draw_line(Painter& p, const PlotFrame& frame, const Line& line) {
  if (line.style == "none") return;
  cairo_t* cr = p.cr();
  const double width = p.drawn_width(line.width);
  // Coordinates without a partner in the other list are ignored.
  const std::size_t points = std::min(line.x.size(), line.y.size());
  auto finite = [&](std::size_t i) { return std::isfinite(line.x[i]) && std::isfinite(line.y[i]); };
  const Limits x_limits{frame.x.low, frame.x.high}, y_limits{frame.y.low, frame.y.high};
  {
    // The margin is half the stroke plus 2 points, as a share of the box: width 4 in a box 200
    // wide gives 4 / 200 = 0.02. Cutting exactly at the limits would lose the part of a thick
    // stroke that reaches in from outside and would show caps at the edge. The cap of 4 bounds the
    // share when the box is tiny or the line huge.
    const Limits x_box = widened_by(x_limits, std::min(4.0, (width / 2 + 2) / frame.width));
    const Limits y_box = widened_by(y_limits, std::min(4.0, (width / 2 + 2) / frame.height));
    bool pen_down = false;  // the path ends where the next segment starts
    for (std::size_t i = 0; i < points; ++i) {
      if (!finite(i)) {
        pen_down = false;
        continue;
      }
      // Each point draws the segment to its successor, and a lone one a segment to itself. For
      // points A, B, a NaN and D: A draws A to B, B is skipped as the end of its run, the NaN
      // lifts the pen, and D becomes a dot.
      const bool next = i + 1 < points && finite(i + 1), alone = (i == 0 || !finite(i - 1)) && !next;
      if (!next && !alone) continue;  // the end of a run, drawn with the segment before
      const DataPoint start{line.x[i], line.y[i]}, end = alone ? start : DataPoint{line.x[i + 1], line.y[i + 1]};
      DataPoint a = start, b = end;
      // Moves a and b to the cut ends, while start and end keep the original ones for the
      // comparisons below.
      if (!clip_segment(a, b, x_box, y_box)) {
        pen_down = false;
        continue;
      }
      // A move begins a new sub-path, which loses the join and starts the dashes afresh, so it is
      // made only after a break or where cutting moved the start.
      if (!pen_down || a.x != start.x || a.y != start.y) cairo_move_to(cr, frame.to_x(a.x), frame.to_y(a.y));
      cairo_line_to(cr, frame.to_x(b.x), frame.to_y(b.y));
      // The next segment starts at the uncut end, so the pen stays down only if this one got
      // there.
      pen_down = !alone && b.x == end.x && b.y == end.y;
    }
    set_color(cr, line.color);
    stroke_styled(cr, line.style, width);
  }
}

// Fills each run of the shape's finite points as a closed outline; the clip
// to the box cuts what lies outside. Coordinates are kept within cairo's reach.
void fill_shape(Painter& p, const PlotFrame& frame, const Line& shape) {
  // Only shapes with a face colour are filled; plain lines pass through untouched.
  if (!shape.face) return;
  constexpr double kReach = 1e5;  // points beyond the figure, well inside cairo's fixed-point range
  cairo_t* cr = p.cr();
  cairo_new_path(cr);
  bool open = false;
  const std::size_t points = std::min(shape.x.size(), shape.y.size());
  for (std::size_t i = 0; i < points; ++i) {
    if (!std::isfinite(shape.x[i]) || !std::isfinite(shape.y[i])) {
      if (open) cairo_close_path(cr);
      open = false;
      continue;
    }
    // Far corners are pulled in rather than dropped, so the outline keeps all its corners and can
    // still be closed: 3e7 becomes 1e5.
    const double x = std::clamp(frame.to_x(shape.x[i]), -kReach, kReach);
    const double y = std::clamp(frame.to_y(shape.y[i]), -kReach, kReach);
    if (open) {
      cairo_line_to(cr, x, y);
    } else {
      cairo_move_to(cr, x, y);
    }
    open = true;
  }
  // The last run has no gap after it to close it.
  if (open) cairo_close_path(cr);
  set_color(cr, *shape.face);
  cairo_fill(cr);
}

// Markers whose centres lie within the limits, drawn whole.
void draw_markers(Painter& p, const PlotFrame& frame, const Line& line) {
  if (line.marker == "none") return;
  cairo_t* cr = p.cr();
  const double width = p.drawn_width(line.width), size = std::min(line.marker_size, p.longest());
  const std::size_t points = std::min(line.x.size(), line.y.size());
  // Once is enough for the loop, since draw_marker puts this colour back after filling a face.
  set_color(cr, line.color);
  for (std::size_t i = 0; i < points; ++i) {
    const double x = line.x[i], y = line.y[i];
    // Stated as a negated test so that NaN, for which every comparison is false, is skipped as
    // well.
    if (!(x >= frame.x.low && x <= frame.x.high && y >= frame.y.low && y <= frame.y.high)) continue;
    // The edge is held to half the marker's size, so a thick line does not swamp a small marker:
    // size 3 with width 5 gets an edge of 1.5.
    draw_marker(cr, line.marker, frame.to_x(x), frame.to_y(y), size, std::min(width, size / 2), line.marker_face);
  }
}

// The colour of a value through the map, between the colour limits.
Rgb mapped(double value, const Limits& limits, const std::vector<Rgb>& map) {
  // Splits the limits into equal bands, one for each colour. With limits 0 to 10 and 64 colours, 5
  // gives index 32, and 10 gives 64, which is brought back to 63. Values beyond the limits take
  // the end colours. Needs a finite value, a map that is not empty and limits that differ.
  const double t = (value - limits.low) / (limits.high - limits.low);
  const double at = std::clamp(t, 0.0, 1.0) * static_cast<double>(map.size());
  return map[std::min(static_cast<std::size_t>(at), map.size() - 1)];
}

// Each image's cells, coloured through the figure's colormap, over the part
// of the box they span; cells that are not finite are left clear.
void draw_images(Painter& p, const PlotFrame& frame, const Axes& axes, const std::vector<Rgb>& map) {
  cairo_t* cr = p.cr();
  // The same limits serve all images of the axes and its colorbar, so a colour means the same
  // value in both.
  const Limits limits = color_limits(axes);
  for (const Line& image : axes.images) {
    const int rows = static_cast<int>(image.cdata_rows);
    const int columns = rows == 0 ? 0 : static_cast<int>(image.cdata.size() / image.cdata_rows);
    if (rows == 0 || columns == 0) continue;
    // One pixel for each cell; cairo stretches them over the box afterwards.
    cairo_surface_t* cells = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, columns, rows);
    // On failure cairo returns a surface in an error state, which is still released; the image is
    // skipped and the rest of the figure drawn.
    if (cairo_surface_status(cells) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(cells);
      continue;
    }
    cairo_surface_flush(cells);
    unsigned char* data = cairo_image_surface_get_data(cells);
    // Surface rows may be padded, so rows are stepped by the stride and not by the column count.
    const int stride = cairo_image_surface_get_stride(cells);
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < columns; ++j) {
        // Cells are stored column by column: with 3 rows, row 1 of column 2 is at 1 + 2 * 3 = 7.
        const double value = image.cdata[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * image.cdata_rows];
        auto* pixel = reinterpret_cast<std::uint32_t*>(data + i * stride) + j;
        // An all-zero pixel is fully transparent, so whatever lies below shows through.
        if (!std::isfinite(value)) {
          *pixel = 0;
          continue;
        }
        const Rgb c = mapped(value, limits, map);
        // Turns 0 to 1 into 0 to 255; more than 1 would spill into the neighbouring channel. At
        // full alpha, cairo's premultiplied colours equal the plain ones.
        auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(v * 255)); };
        *pixel = 0xff000000u | channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
      }
    cairo_surface_mark_dirty(cells);
    // x[0] and x[1] are the centres of the first and last columns, so the picture reaches half a
    // cell beyond both. From 1 to 4 with 4 columns half is 3 / 6 = 0.5, and the cells span 0.5 to
    // 4.5. A single column has no spacing to go by and counts as 1 wide.
    const double half_x = columns > 1 ? (image.x[1] - image.x[0]) / (2.0 * (columns - 1)) : 0.5;
    const double half_y = rows > 1 ? (image.y[1] - image.y[0]) / (2.0 * (rows - 1)) : 0.5;
    const double left = frame.to_x(image.x[0] - half_x), right = frame.to_x(image.x[1] + half_x);
    const double first = frame.to_y(image.y[0] - half_y), last = frame.to_y(image.y[1] + half_y);
    cairo_save(cr);
    cairo_translate(cr, left, first);
    // Makes one user unit one cell. The signs follow the axes: where last lies above first the y
    // scale is negative, and the rows run upwards.
    cairo_scale(cr, (right - left) / columns, (last - first) / rows);
    cairo_set_source_surface(cr, cells, 0, 0);
    // Keeps cells as sharp blocks; cairo's default filter would blend neighbours when enlarging.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, columns, rows);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(cells);
  }
}

// The colormap as a bar beside the box, lowest value at the bottom, with the
// colour limits' ticks and labels on its right.
void draw_colorbar(Painter& p, const PlotFrame& frame, const Axes& axes, const std::vector<Rgb>& map) {
  if (!axes.colorbar) return;
  cairo_t* cr = p.cr();
  const double left = frame.colorbar_left, width = kColorbarWidth, height = frame.height;
  const double step = height / static_cast<double>(map.size());
  cairo_save(cr);
  cairo_rectangle(cr, left, frame.top, width, height);
  // Cuts what hangs over the bar: with 64 colours on 320 points a step is 5 and a stripe 7.5 high,
  // so the lowest one reaches 2.5 below the bottom.
  cairo_clip(cr);
  for (std::size_t k = 0; k < map.size(); ++k) {
    // Each stripe overlaps the next by a little, so that no seam shows.
    cairo_rectangle(cr, left, frame.bottom() - step * static_cast<double>(k + 1), width, std::min(step * 1.5, height));
    set_color(cr, map[k]);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, p.drawn_width(kFrameWidth));
  cairo_rectangle(cr, p.on_pixels(left), p.on_pixels(frame.top), p.on_pixels(left + width) - p.on_pixels(left),
                  p.on_pixels(frame.bottom()) - p.on_pixels(frame.top));
  const Limits limits = color_limits(axes);
  const AxisScale scale = colorbar_scale(axes);
  for (std::size_t k = 0; k < scale.ticks.size(); ++k) {
    // The tick's share of the limits, measured up from the bottom: with limits 0 to 10 and a
    // height of 200, a tick at 2.5 lies 50 points up.
    const double y = p.on_pixels(frame.bottom() - (scale.ticks[k] - limits.low) / (limits.high - limits.low) * height);
    cairo_move_to(cr, left + width - kTickLength / 2, y);
    cairo_line_to(cr, left + width, y);
  }
  cairo_stroke(cr);
  for (std::size_t k = 0; k < scale.ticks.size(); ++k) {
    const double y = frame.bottom() - (scale.ticks[k] - limits.low) / (limits.high - limits.low) * height;
    p.text(scale.labels[k], kTickText, left + width + kTickLabelGap, y, 0, 0.5);
  }
}

// Each text from its point, when the point lies within the limits, in its
// colour and size, left-aligned and centred on the point's height.
void draw_texts(Painter& p, const PlotFrame& frame, const Axes& axes) {
  for (const Line& text : axes.texts) {
    if (text.x.empty() || text.y.empty()) continue;
    // Texts come straight from the axes, unlike the lines, which draw_axes has already converted,
    // so they are put on the frame's scale here before being compared with its limits.
    const double x = frame.scaled_x(text.x[0]), y = frame.scaled_y(text.y[0]);
    if (!(x >= frame.x.low && x <= frame.x.high && y >= frame.y.low && y <= frame.y.high)) continue;
    set_color(p.cr(), text.color);
    p.text(text.text, TextStyle{text.font_size, false}, frame.to_x(x), frame.to_y(y), 0, 0.5);
  }
}

void draw_legend(Painter& p, const PlotFrame& frame, const Axes& axes) {
  // Points into axes.lines, which stays unchanged during the call.
  std::vector<const Line*> shown;
  for (const Line& line : axes.lines)
    if (line.in_legend) shown.push_back(&line);
  if (!axes.legend || shown.empty()) return;
  cairo_t* cr = p.cr();
  std::vector<std::string> names;
  double widest = 0;
  for (std::size_t k = 0; k < shown.size(); ++k) {
    const std::string& name = shown[k]->display_name;
    // Nameless lines are numbered by their place among those shown, so a nameless second entry is
    // "data2" even when hidden lines come before it.
    names.push_back(name.empty() ? "data" + std::to_string(k + 1) : name);
    widest = std::max(widest, measure_text(cr, names.back(), kLegendText).width);
  }
  const double row = kLegendText.size * 1.5;
  // Padding goes left of the sample, between sample and name, and right of the name: a widest name
  // of 40 gives 15 + 24 + 40 = 79.
  const double width = 3 * kLegendPad + kLegendSample + widest, height = 2 * kLegendPad + row * names.size();
  const double left = frame.right() - kLegendInset - width, top = frame.top + kLegendInset;
  cairo_rectangle(cr, left, top, width, height);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // The white fill hides the data behind the legend, and the kept path then serves for its border.
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
  cairo_set_line_width(cr, p.drawn_width(0.5));
  cairo_stroke(cr);
  for (std::size_t k = 0; k < names.size(); ++k) {
    const Line& line = *shown[k];
    const double y = top + kLegendPad + row * (k + 0.5), x = left + kLegendPad;
    // Held to 0.6 of a row, so that a very thick line does not run into its neighbours' rows.
    const double sample_width = std::min(p.drawn_width(line.width), row * 0.6);
    // A filled shape is shown as a square patch, which takes the place of the line sample.
    if (line.face) {
      const double side = row * 0.6;
      cairo_rectangle(cr, x + kLegendSample / 2 - side / 2, y - side / 2, side, side);
      set_color(cr, *line.face);
      cairo_fill(cr);
    }
    set_color(cr, line.color);
    if (line.style != "none" && !line.face) {
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x + kLegendSample, y);
      stroke_styled(cr, line.style, sample_width);
    }
    if (line.marker != "none")
      draw_marker(cr, line.marker, x + kLegendSample / 2, y, std::min(line.marker_size, row * 0.8), sample_width,
                  line.marker_face);
    cairo_set_source_rgb(cr, 0, 0, 0);
    p.text(names[k], kLegendText, x + kLegendSample + kLegendPad, y, 0, 0.5);
  }
}

// The line with its points in the frame's scale coordinates, as drawn.
Line on_scale(const Line& line, const PlotFrame& frame) {
  // Works on a copy, so the figure keeps its data values; an axis that is not logarithmic keeps
  // its numbers.
  Line scaled = line;
  if (frame.x_log)
    for (double& v : scaled.x) v = frame.scaled_x(v);
  if (frame.y_log)
    for (double& v : scaled.y) v = frame.scaled_y(v);
  return scaled;
}

// Declared ahead because draw_figure calls it before its definition. Both unnamed namespaces in
// this file are the same one, so the two match.
void draw_axes(Painter& p, const Figure& figure, const Axes& axes);

}  // namespace

cairo_surface_t* draw_raster(const Figure& figure, double pixels_per_point) {
  // Rounded to whole pixels: 400 points at 150 pixels per inch are 400 * 150 / 72 = 833.3, so 833.
  const int width = static_cast<int>(std::lround(figure.width * pixels_per_point));
  const int height = static_cast<int>(std::lround(figure.height * pixels_per_point));
  // If this fails, cairo returns a surface in an error state rather than null. Drawing on it does
  // nothing, and the caller finds the error in its status.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, pixels_per_point, pixels_per_point);
  draw_figure(cr, figure, DrawTarget{pixels_per_point, nullptr});
  // Gives back only the context's own hold on the surface; the other reference goes to the caller.
  cairo_destroy(cr);
  return surface;
}

void draw_figure(cairo_t* cr, const Figure& figure, const DrawTarget& target) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  Painter p(cr, figure, target);
  // Later axes are drawn over earlier ones where they overlap.
  for (const Axes& axes : figure.axes) draw_axes(p, figure, axes);
}

namespace {

void draw_axes(Painter& p, const Figure& figure, const Axes& axes) {
  cairo_t* cr = p.cr();
  const PlotFrame frame = frame_of(figure, axes);
  draw_grid(p, frame, axes);
  cairo_save(cr);
  cairo_rectangle(cr, frame.left, frame.top, frame.width, frame.height);
  cairo_clip(cr);
  // Chosen once, so that images and colorbar use the same colours.
  const std::vector<Rgb> map = figure.colormap.empty() ? named_colormap("default", 64) : figure.colormap;
  draw_images(p, frame, axes, map);
  std::vector<Line> shown;
  // Lines are converted once for all the steps below, which compare points with the frame's limits
  // on that same scale.
  for (const Line& line : axes.lines) shown.push_back(frame.x_log || frame.y_log ? on_scale(line, frame) : line);
  for (const Line& line : shown) {
    // Each fill goes under its own outline but over the lines before it.
    fill_shape(p, frame, line);
    draw_line(p, frame, line);
  }
  // Ends the clip before the markers, so that one on the edge of the box shows whole.
  cairo_restore(cr);
  for (const Line& line : shown) draw_markers(p, frame, line);
  draw_box_and_ticks(p, frame);
  draw_texts(p, frame, axes);
  draw_labels(p, frame, axes);
  draw_legend(p, frame, axes);
  draw_colorbar(p, frame, axes, map);
}

}  // namespace

}  // namespace mexhost::graphics
