/*
 * Reads and writes the properties of figures, axes and lines by name, through one table that pairs
 * each name with the kinds of object that have it, a getter and, unless it is read-only, a setter.
 * A handle is turned into an Object by find_object, property_of picks the table's row for that
 * object's kind, and the row's function does the work. Setters check the whole value and raise
 * before they assign, so a refused value leaves the object as it was. check_property relies on the
 * same setters to try a value on a copy.
 */
#include "graphics_properties.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "graphics_objects.h"
#include "graphics_registry.h"
#include "graphics_values.h"
#include "line_spec.h"
#include "mx_host.h"
#include "plot_frame.h"

namespace mexhost::graphics {

namespace {

// The four-iterator form of std::equal also compares lengths, so "Col" does not match "Color". The
// casts matter because tolower is undefined for negative char values.
bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char p, char q) {
    return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(q));
  });
}

std::string handle_number_text(double handle) {
  char text[32];
  // 17 significant digits tell any two doubles apart, yet a handle of 3.5 still prints as "3.5".
  std::snprintf(text, sizeof text, "%.17g", handle);
  return text;
}

// Texts, images, bars and other drawn things are all held as Line, so the name comes from the
// line's own type field. The object must have been found: std::get throws on monostate.
std::string type_of(const Object& object) {
  if (std::holds_alternative<Figure*>(object)) return "figure";
  if (std::holds_alternative<Axes*>(object)) return "axes";
  return std::get<Line*>(object)->type;
}

std::string a_type(const Object& object) {
  return std::holds_alternative<Axes*>(object) ? "an axes" : std::string("a ") + type_of(object);
}

// std::get throws when the object is of another kind. The kinds column of kProperties is what
// keeps a getter or setter from being called on the wrong one.
Figure& figure_of(const Object& object) { return *std::get<Figure*>(object); }
Axes& axes_of(const Object& object) { return *std::get<Axes*>(object); }
Line& line_of(const Object& object) { return *std::get<Line*>(object); }

// The figure an axes belongs to; it is open, since the axes was found.
const Figure& figure_holding(const Axes& axes) { return open_figures().at(static_cast<int>(axes.parent)); }

// The property's value as the refusal names it.
[[noreturn]] void refuse(const char* name, const std::string& what) {
  // For example, LineWidth set to -1 raises: "LineWidth" must be one positive finite number.
  raise("\"" + std::string(name) + "\" must be " + what + ".");
}

std::string text_or_refuse(const mxArray* value, const char* name) {
  std::optional<std::string> text = text_value(value);
  if (!text) refuse(name, "text");
  return *text;
}

bool switch_or_refuse(const mxArray* value, const char* name) {
  std::optional<bool> on = switch_value(value);
  if (!on) refuse(name, "'on' or 'off'");
  return *on;
}

double positive_or_refuse(const mxArray* value, const char* name) {
  std::optional<std::vector<double>> v = real_values(value);
  // The finite test is needed beside the sign test, because NaN <= 0 is false and would pass. The
  // size is tested before the first element is read.
  if (!v || v->size() != 1 || !std::isfinite((*v)[0]) || (*v)[0] <= 0) refuse(name, "one positive finite number");
  return (*v)[0];
}

// A real double vector, for the data properties.
std::vector<double> data_or_refuse(const mxArray* value, const char* name) {
  std::optional<std::vector<double>> v = real_values(value);
  // Rows, columns and single numbers pass, and so does the shape of a 0-by-0 array; a 2-by-3
  // matrix or an array of three dimensions is refused.
  if (!v || mxGetNumberOfDimensions_730(value) != 2 || (mxGetM(value) > 1 && mxGetN(value) > 1))
    refuse(name, "a real double vector");
  return *v;
}

Limits limits_or_refuse(const mxArray* value, const char* name) {
  std::optional<std::vector<double>> v = real_values(value);
  // Indexing the two elements below relies on are_limits accepting only a pair.
  if (!v || !are_limits(*v)) refuse(name, "two finite numbers, the first below the second");
  return {(*v)[0], (*v)[1]};
}

// Objects.
mxArray* get_type(const Object& object) { return text_array(type_of(object)); }

// Serves figures and axes only, as its table row says; anything that is not a figure is taken to
// be axes. Lines come first, then texts, then images, each in the order they were added.
mxArray* get_children(const Object& object) {
  std::vector<double> handles;
  if (auto* figure = std::get_if<Figure*>(&object)) {
    for (const Axes& axes : (*figure)->axes) handles.push_back(axes.handle);
  } else {
    for (const Line& line : axes_of(object).lines) handles.push_back(line.handle);
    for (const Line& text : axes_of(object).texts) handles.push_back(text.handle);
    for (const Line& image : axes_of(object).images) handles.push_back(image.handle);
  }
  return column_array(handles);
}

mxArray* get_parent(const Object& object) {
  if (auto* axes = std::get_if<Axes*>(&object)) return number_array((*axes)->parent);
  return number_array(line_of(object).parent);
}

// Figures.
mxArray* get_number(const Object& object) { return number_array(figure_of(object).handle); }

mxArray* get_position(const Object& object) {
  const Figure& f = figure_of(object);
  return row_array({f.left, f.bottom, f.width, f.height});
}

// The refusal in set_position spells this number out, so change both together.
inline constexpr double kMostFigureSide = 10000;  // pixels

void set_position(const Object& object, const mxArray* value) {
  std::optional<std::vector<double>> v = real_values(value);
  // The tests run before the figure is touched. The size test comes first, as the later ones index
  // four elements, and the finite test keeps NaN and Inf out of left and bottom, which have no
  // range of their own.
  if (!v || v->size() != 4 || !std::all_of(v->begin(), v->end(), [](double d) { return std::isfinite(d); }) ||
      !((*v)[2] >= 1 && (*v)[2] <= kMostFigureSide && (*v)[3] >= 1 && (*v)[3] <= kMostFigureSide))
    refuse("Position", "four finite numbers [left bottom width height], the width and height from 1 to 10000 pixels");
  Figure& f = figure_of(object);
  f.left = (*v)[0];
  f.bottom = (*v)[1];
  // Width and height are kept as whole pixels, so 560.4 is stored and read back as 560; left and
  // bottom keep their fractions.
  f.width = std::round((*v)[2]);
  f.height = std::round((*v)[3]);
}

// Axes.
template <std::string Axes::*member>
mxArray* get_text(const Object& object) {
  return text_array(axes_of(object).*member);
}

// The member and the name are template arguments so that each property gets a plain function,
// whose address fits the set column of kProperties. The Object is const, but the axes it points to
// are not.
template <std::string Axes::*member, const char* name>
void set_text(const Object& object, const mxArray* value) {
  axes_of(object).*member = text_or_refuse(value, name);
}

template <bool Axes::*member>
mxArray* get_switch(const Object& object) {
  return switch_array(axes_of(object).*member);
}

template <bool Axes::*member, const char* name>
void set_switch(const Object& object, const mxArray* value) {
  axes_of(object).*member = switch_or_refuse(value, name);
}

// The limits shown: set by hand, or chosen from the data.
template <bool x_axis>
mxArray* get_limits(const Object& object) {
  // Reading the limits works out the plot's frame, so automatic limits are reported as numbers
  // too, although the axes' own field is empty then.
  const PlotFrame frame = frame_of(figure_holding(axes_of(object)), axes_of(object));
  const Limits shown = x_axis ? frame.x_shown : frame.y_shown;
  return row_array({shown.low, shown.high});
}

// Giving the optional a value is also what switches the mode: after XLim is set, XLimMode reads
// "manual".
template <std::optional<Limits> Axes::*member, const char* name>
void set_limits(const Object& object, const mxArray* value) {
  axes_of(object).*member = limits_or_refuse(value, name);
}

// The mode is not stored anywhere; it is whether the optional limits hold a value.
template <std::optional<Limits> Axes::*member>
mxArray* get_limit_mode(const Object& object) {
  return text_array((axes_of(object).*member) ? "manual" : "auto");
}

template <std::optional<Limits> Axes::*member, const char* name, bool x_axis>
void set_limit_mode(const Object& object, const mxArray* value) {
  const std::optional<std::string> mode = text_value(value);
  // An empty optional equals no string, so a value that is not text falls through to the refusal.
  if (mode == "auto") {
    // Dropping the limits lets frame_of choose them from the data again.
    axes_of(object).*member = std::nullopt;
  } else if (mode == "manual") {
    // The limits shown now stay.
    const PlotFrame frame = frame_of(figure_holding(axes_of(object)), axes_of(object));
    // With automatic limits showing 0 to 10, this stores 0 and 10, and data added later no longer
    // moves them.
    axes_of(object).*member = x_axis ? frame.x_shown : frame.y_shown;
  } else {
    refuse(name, "'auto' or 'manual'");
  }
}

template <bool Axes::*member, const char* name>
mxArray* get_scale(const Object& object) {
  return text_array(axes_of(object).*member ? "log" : "linear");
}

template <bool Axes::*member, const char* name>
void set_scale(const Object& object, const mxArray* value) {
  const std::optional<std::string> scale = text_value(value);
  // A value that is not text differs from both words and is refused here, so the assignment below
  // only has to tell "log" from "linear".
  if (scale != "log" && scale != "linear") refuse(name, "'linear' or 'log'");
  axes_of(object).*member = scale == "log";
}

// NextPlot is another view of the hold flag, so setting it to "add" has the next plot keep the
// lines already there, as hold does.
mxArray* get_next_plot(const Object& object) { return text_array(axes_of(object).hold ? "add" : "replace"); }

void set_next_plot(const Object& object, const mxArray* value) {
  const std::optional<std::string> mode = text_value(value);
  if (mode != "add" && mode != "replace") refuse("NextPlot", "'replace' or 'add'");
  axes_of(object).hold = mode == "add";
}

// Lines.
mxArray* get_line_width(const Object& object) { return number_array(line_of(object).width); }
void set_line_width(const Object& object, const mxArray* value) {
  line_of(object).width = positive_or_refuse(value, "LineWidth");
}

mxArray* get_color(const Object& object) {
  const Rgb& c = line_of(object).color;
  return row_array({c.red, c.green, c.blue});
}

// Text is tried first and must name a colour; otherwise three numbers in any shape are taken. Both
// ways refuse with the same words.
Rgb color_or_refuse(const mxArray* value, const char* name) {
  const std::string what = "three numbers from 0 to 1 (red, green and blue), or a colour's letter or name";
  if (std::optional<std::string> text = text_value(value)) {
    std::optional<Rgb> color = color_named(*text);
    if (!color) refuse(name, what);
    return *color;
  }
  std::optional<std::vector<double>> v = real_values(value);
  // Written as a negated range so that NaN, for which every comparison is false, is refused: [1
  // 0.5 0] passes, [255 0 0] does not.
  if (!v || v->size() != 3 || std::any_of(v->begin(), v->end(), [](double c) { return !(c >= 0 && c <= 1); }))
    refuse(name, what);
  return Rgb{(*v)[0], (*v)[1], (*v)[2]};
}

void set_color(const Object& object, const mxArray* value) { line_of(object).color = color_or_refuse(value, "Color"); }

mxArray* get_marker_face(const Object& object) {
  const std::optional<Rgb>& c = line_of(object).marker_face;
  return c ? row_array({c->red, c->green, c->blue}) : text_array("none");
}

mxArray* get_face(const Object& object) {
  const std::optional<Rgb>& c = line_of(object).face;
  return c ? row_array({c->red, c->green, c->blue}) : text_array("none");
}

void set_face(const Object& object, const mxArray* value) {
  Line& line = line_of(object);
  // "none" means no fill and is caught before the colour lookup. There is no "auto" here, unlike
  // MarkerFaceColor.
  if (text_value(value) == "none") {
    line.face.reset();
  } else {
    line.face = color_or_refuse(value, "FaceColor");
  }
}

void set_marker_face(const Object& object, const mxArray* value) {
  Line& line = line_of(object);
  const std::optional<std::string> text = text_value(value);
  if (text == "none") {
    line.marker_face.reset();
  } else if (text == "auto") {
    // Copies the line's colour as it is now; a later change of Color does not reach the markers'
    // fill. With both in one list of pairs, the order therefore matters.
    line.marker_face = line.color;
  } else {
    line.marker_face = color_or_refuse(value, "MarkerFaceColor");
  }
}

mxArray* get_line_style(const Object& object) { return text_array(line_of(object).style); }
void set_line_style(const Object& object, const mxArray* value) {
  std::optional<std::string> style = text_value(value);
  // The refusal takes its words from kLineStyles, the list of styles allowed.
  if (!style || !is_line_style(*style)) refuse("LineStyle", kLineStyles);
  line_of(object).style = *style;
}

mxArray* get_marker(const Object& object) { return text_array(line_of(object).marker); }
void set_marker(const Object& object, const mxArray* value) {
  std::optional<std::string> marker = text_value(value);
  if (!marker || !is_marker(*marker)) refuse("Marker", kMarkers);
  line_of(object).marker = *marker;
}

mxArray* get_marker_size(const Object& object) { return number_array(line_of(object).marker_size); }
void set_marker_size(const Object& object, const mxArray* value) {
  line_of(object).marker_size = positive_or_refuse(value, "MarkerSize");
}

// Data come back as a row whatever shape they were set in: a 5-by-1 column is read as 1-by-5.
mxArray* get_x_data(const Object& object) { return row_array(line_of(object).x); }
void set_x_data(const Object& object, const mxArray* value) { line_of(object).x = data_or_refuse(value, "XData"); }
mxArray* get_y_data(const Object& object) { return row_array(line_of(object).y); }
void set_y_data(const Object& object, const mxArray* value) { line_of(object).y = data_or_refuse(value, "YData"); }

mxArray* get_string(const Object& object) { return text_array(line_of(object).text); }
void set_string(const Object& object, const mxArray* value) { line_of(object).text = text_or_refuse(value, "String"); }
mxArray* get_font_size(const Object& object) { return number_array(line_of(object).font_size); }
void set_font_size(const Object& object, const mxArray* value) {
  constexpr double kMostFontSize = 500;  // points
  const double size = positive_or_refuse(value, "FontSize");
  // The lower bound was checked by positive_or_refuse, so only the upper one is left: 500 is
  // accepted, 500.5 is refused. The text repeats the constant's value.
  if (size > kMostFontSize) refuse("FontSize", "one positive number of points, at most 500");
  line_of(object).font_size = size;
}

mxArray* get_display_name(const Object& object) { return text_array(line_of(object).display_name); }
void set_display_name(const Object& object, const mxArray* value) {
  line_of(object).display_name = text_or_refuse(value, "DisplayName");
}

// One bit each, so that a property can belong to several kinds: Children has kFigure | kAxes,
// which is 3, and kAny is 7.
enum Kinds : unsigned { kFigure = 1, kAxes = 2, kLine = 4, kAny = kFigure | kAxes | kLine };

// Anything that is neither a figure nor axes counts as a line, monostate included, so callers must
// rule out an unfound object first.
unsigned kind_of(const Object& object) {
  if (std::holds_alternative<Figure*>(object)) return kFigure;
  return std::holds_alternative<Axes*>(object) ? kAxes : kLine;
}

// A row of the table. The functions are called only after kinds has matched the object, and may
// count on that; a new property needs just its functions and a row.
struct Property {
  const char* name;
  unsigned kinds;  // the objects that have it
  mxArray* (*get)(const Object&);
  void (*set)(const Object&, const mxArray*);  // null when read-only; raises on a value it cannot take
};

// Names used as template arguments must be arrays with static storage, as a string literal cannot
// be one. Names whose setters are not templates stay as literals in the table.
constexpr char kTitle[] = "Title", kXLabel[] = "XLabel", kYLabel[] = "YLabel", kXLim[] = "XLim", kYLim[] = "YLim",
               kXLimMode[] = "XLimMode", kYLimMode[] = "YLimMode", kXGrid[] = "XGrid", kYGrid[] = "YGrid",
               kLegendVisible[] = "LegendVisible", kXScale[] = "XScale", kYScale[] = "YScale";

// Every graphics property, by the objects that have it.
constexpr Property kProperties[] = {
    {"Type", kAny, get_type, nullptr},
    {"Children", kFigure | kAxes, get_children, nullptr},
    {"Parent", kAxes | kLine, get_parent, nullptr},
    {"Number", kFigure, get_number, nullptr},
    {"Position", kFigure, get_position, set_position},
    {kTitle, kAxes, get_text<&Axes::title>, set_text<&Axes::title, kTitle>},
    {kXLabel, kAxes, get_text<&Axes::x_label>, set_text<&Axes::x_label, kXLabel>},
    {kYLabel, kAxes, get_text<&Axes::y_label>, set_text<&Axes::y_label, kYLabel>},
    {kXLim, kAxes, get_limits<true>, set_limits<&Axes::x_limits, kXLim>},
    {kYLim, kAxes, get_limits<false>, set_limits<&Axes::y_limits, kYLim>},
    {kXLimMode, kAxes, get_limit_mode<&Axes::x_limits>, set_limit_mode<&Axes::x_limits, kXLimMode, true>},
    {kYLimMode, kAxes, get_limit_mode<&Axes::y_limits>, set_limit_mode<&Axes::y_limits, kYLimMode, false>},
    {kXGrid, kAxes, get_switch<&Axes::x_grid>, set_switch<&Axes::x_grid, kXGrid>},
    {kYGrid, kAxes, get_switch<&Axes::y_grid>, set_switch<&Axes::y_grid, kYGrid>},
    {kLegendVisible, kAxes, get_switch<&Axes::legend>, set_switch<&Axes::legend, kLegendVisible>},
    {"NextPlot", kAxes, get_next_plot, set_next_plot},
    {kXScale, kAxes, get_scale<&Axes::x_log, kXScale>, set_scale<&Axes::x_log, kXScale>},
    {kYScale, kAxes, get_scale<&Axes::y_log, kYScale>, set_scale<&Axes::y_log, kYScale>},
    {"LineWidth", kLine, get_line_width, set_line_width},
    {"Color", kLine, get_color, set_color},
    {"LineStyle", kLine, get_line_style, set_line_style},
    {"Marker", kLine, get_marker, set_marker},
    {"MarkerSize", kLine, get_marker_size, set_marker_size},
    {"MarkerFaceColor", kLine, get_marker_face, set_marker_face},
    {"FaceColor", kLine, get_face, set_face},
    {"String", kLine, get_string, set_string},
    {"FontSize", kLine, get_font_size, set_font_size},
    {"XData", kLine, get_x_data, set_x_data},
    {"YData", kLine, get_y_data, set_y_data},
    {"DisplayName", kLine, get_display_name, set_display_name},
};

// The object's property of that name in any letter case; null when it has none.
const Property* property_of(const Object& object, std::string_view name) {
  // The kind is tested along with the name, so "Position" is found for a figure but not for axes.
  // The pointer returned is into the constant table and stays valid.
  for (const Property& p : kProperties)
    if ((p.kinds & kind_of(object)) != 0 && same_name(name, p.name)) return &p;
  return nullptr;
}

}  // namespace

// Gives null both for an unknown handle and for a property the object lacks; get_property_or_raise
// tells the two apart by its message.
mxArray* get_property(double handle, std::string_view name) {
  Object object = find_object(handle);
  if (std::holds_alternative<std::monostate>(object)) return nullptr;
  const Property* property = property_of(object, name);
  return property == nullptr ? nullptr : property->get(object);
}

namespace {

Object object_or_raise(double handle) {
  Object object = find_object(handle);
  if (std::holds_alternative<std::monostate>(object))
    raise("There is no graphics object with handle " + handle_number_text(handle) + ".");
  return object;
}

[[noreturn]] void raise_no_property(const Object& object, std::string_view name) {
  std::string refusal = a_type(object) + " has no property \"" + std::string(name) + "\".";
  // The sentence starts with the article from a_type, so its first letter is made a capital: An
  // axes has no property "Marker".
  refusal[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(refusal[0])));
  raise(refusal);
}

// The property, which must be writable.
const Property& writable_property(const Object& object, std::string_view name) {
  // A missing property is reported before a read-only one: "Number" on a line does not exist,
  // while "Type" exists but cannot be set.
  const Property* property = property_of(object, name);
  if (property == nullptr) raise_no_property(object, name);
  if (property->set == nullptr)
    raise("The property \"" + std::string(name) + "\" of " + a_type(object) + " is read-only.");
  return *property;
}

}  // namespace

mxArray* get_property_or_raise(double handle, std::string_view name) {
  Object object = object_or_raise(handle);
  const Property* property = property_of(object, name);
  if (property == nullptr) raise_no_property(object, name);
  return property->get(object);
}

// A raise leaves through here before mark_changed, so a refused value does not count as a change.
void set_property(double handle, std::string_view name, const mxArray* value) {
  Object object = object_or_raise(handle);
  writable_property(object, name).set(object, value);
  mark_changed();
}

// Raises just what set_property would, but changes nothing and marks nothing, so a caller can try
// all its pairs before setting the first. Each check starts from the object as it stands, without
// the pairs checked before it.
void check_property(double handle, std::string_view name, const mxArray* value) {
  Object object = object_or_raise(handle);
  const Property& property = writable_property(object, name);
  // Set on a copy of the object, which nothing else sees.
  std::visit(
      [&](auto alternative) {
        // The unfound alternative, monostate, is not a pointer and cannot be dereferenced, so this
        // branch must be dropped at compile time, though object_or_raise has already excluded it
        // at run time.
        if constexpr (std::is_pointer_v<decltype(alternative)>) {
          // A copied axes keeps its parent number, so setters that need the figure, such as that
          // of XLimMode, still find the open one.
          auto copy = *alternative;
          property.set(Object(&copy), value);
        }
      },
      object);
}

bool is_line_property(std::string_view name) {
  // The blank line only supplies the kind for the lookup. Read-only names such as "Type" also
  // count, and are refused later when set.
  Line line;
  return property_of(Object(&line), name) != nullptr;
}

// Works on a line that has no handle yet, so properties can be given before it joins any axes. It
// leaves mark_changed to whoever adds the line, as add_lines does.
void set_line_property(Line& line, std::string_view name, const mxArray* value) {
  const Object object(&line);
  writable_property(object, name).set(object, value);
}

}  // namespace mexhost::graphics
