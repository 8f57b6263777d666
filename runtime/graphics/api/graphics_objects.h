// The host's graphics objects: figures hold axes hold lines, each known by a
// double handle. Figures are numbered 1, 2, ... and their number is their
// handle; axes and lines get handles that are never whole numbers, so no
// object can be mistaken for a figure.
#pragma once

#include <list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "mx_host.h"

namespace mexhost::graphics {

struct Rgb {
  double red = 0, green = 0, blue = 0;  // each from 0 to 1
  bool operator==(const Rgb&) const = default;
};

inline constexpr double kDefaultLineWidth = 0.5;   // points
inline constexpr double kDefaultMarkerSize = 6.0;  // points

// A line, or a shape drawn as one (its Type names which): a bar series or a
// patch is its outline, each run of finite points closed and filled.
struct Line {
  double handle = 0;
  double parent = 0;
  std::string type = "line";  // "line", "bar", "patch", "area", "text" or "image"
  std::vector<double> x, y;   // drawn pairwise up to the shorter of the two
  double width = kDefaultLineWidth;
  Rgb color;
  std::string style = "-";      // "-", "--", ":", "-." or "none"
  std::string marker = "none";  // "none", or one of "o+*.xsd^v<>"
  double marker_size = kDefaultMarkerSize;
  std::optional<Rgb> marker_face;  // the markers' fill; none leaves them hollow
  std::optional<Rgb> face;         // the fill of each run of points, closed; none for a line
  std::string text;                // a text's words, drawn from its first point
  // An image's colour data, column by column, rows of it from the top: its
  // cells span x[0] to x[1] and y[0] to y[1] (the first and last cells' centres).
  std::vector<double> cdata;
  std::size_t cdata_rows = 0;
  double font_size = 10;     // a text's size, in points
  std::string display_name;  // its name in the legend
  bool in_legend = true;     // false for a part drawn for another line, such as its error bars
};

struct Limits {
  double low = 0, high = 1;  // low < high, both finite
  bool operator==(const Limits&) const = default;
};

// A part of a figure, in fractions of its width and height from its bottom
// left corner.
struct Region {
  double left = 0, bottom = 0, width = 1, height = 1;
  bool operator==(const Region&) const = default;
};

struct Axes {
  double handle = 0;
  double parent = 0;
  // The part of the figure the axes and their labels take (the whole figure
  // unless subplot gave a cell); the box is fitted inside with room for the
  // labels, unless a box is set by hand.
  Region outer;
  std::optional<Region> box;
  std::vector<Line> lines;
  std::vector<Line> texts;             // Type "text": words at data points, which the limits and the legend leave out
  std::vector<Line> images;            // Type "image": drawn below the lines, its cells coloured through the colormap
  std::optional<Limits> color_limits;  // the values at the colormap's ends; else the images' least and greatest
  bool colorbar = false;               // shows the colormap beside the box
  bool y_reversed = false;             // y grows downwards, as an image's rows do
  std::string title, x_label, y_label;
  bool x_grid = false, y_grid = false;       // grid lines at the ticks
  bool hold = false;                         // plot adds lines instead of replacing them
  bool legend = false;                       // shows each line's display name
  std::optional<Limits> x_limits, y_limits;  // set by hand; else chosen from the data
  bool x_log = false, y_log = false;         // logarithmic scales, which show positive values only
};

struct Figure {
  double handle = 0;          // the figure's number
  std::list<Axes> axes;       // drawn in order; a list, so that adding axes moves none
  double current_axes = 0;    // the handle of the current axes; 0 when there are none
  std::vector<Rgb> colormap;  // the colours images take, lowest value first; empty for the default
  // Position on the screen, in pixels from the bottom left; its size is the
  // exported size, one point per pixel.
  double left = 100, bottom = 100, width = 560, height = 420;
};

// A colormap of n colours by name ("default", "gray", "hsv", "jet", "hot");
// empty for an unknown name.
MEXHOST_API std::vector<Rgb> named_colormap(std::string_view name, std::size_t n);

// The colours new lines take in turn, first line first.
MEXHOST_API std::span<const Rgb> default_line_colors();

// The open figures, by number.
MEXHOST_API const std::map<int, Figure>& open_figures();
// Opens a figure with the lowest free number and makes it current.
MEXHOST_API Figure& new_figure();
// Makes figure number current, opening it when it is not open.
MEXHOST_API Figure& select_figure(int number);
// The current figure, opening one when none is open.
MEXHOST_API Figure& current_figure();
// The current figure's current axes, opening a figure and giving it axes
// (the whole figure's) as needed.
MEXHOST_API Axes& current_axes();
// New axes in the current figure taking the region, made current.
MEXHOST_API Axes& add_axes(const Region& outer);
// Figure number's axes of that handle; null when it has none.
MEXHOST_API Axes* axes_of_figure(Figure& figure, double handle);
// Replaces the lines of the current axes with one line per ordinate vector,
// all against x, coloured in turn from the default colours; returns the new
// lines' handles.
MEXHOST_API std::vector<double> replace_current_lines(const std::vector<double>& x,
                                                      std::vector<std::vector<double>> ys);
// Closes figure number; false when it is not open. The next open figure, if
// any, becomes current.
MEXHOST_API bool close_figure(int number);
// Closes every figure; their objects' handles are never used again.
MEXHOST_API void close_all_figures();

using Object = std::variant<std::monostate, Figure*, Axes*, Line*>;
MEXHOST_API Object find_object(double handle);  // monostate when no open object has it

}  // namespace mexhost::graphics
