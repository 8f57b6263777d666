// Reading and writing graphics object properties by name (any letter case).
//   every object:  "Type" (text, read-only: "figure", "axes", "line", "bar"
//                  or "patch"; bars and patches have the properties of lines)
//   figure, axes:  "Children" (column of handles, read-only)
//   axes, line:    "Parent" (handle, read-only)
//   figure:        "Number" (read-only), "Position" ([left bottom width height], pixels)
//   axes:          "Title", "XLabel", "YLabel" (text), "XLim", "YLim" (two
//                  increasing finite numbers; setting one makes its mode
//                  manual), "XLimMode", "YLimMode" ('auto' or 'manual'),
//                  "XGrid", "YGrid", "LegendVisible" ('on' or 'off'),
//                  "NextPlot" ('replace' or 'add', as hold sets it),
//                  "XScale", "YScale" ('linear' or 'log')
//   line:          "LineWidth" (one positive finite number, in points),
//                  "Color" (red, green, blue from 0 to 1, or a colour's
//                  letter or name), "LineStyle", "Marker", "MarkerSize",
//                  "MarkerFaceColor" ('none', 'auto' for the line's colour,
//                  or a colour as "Color" takes), "FaceColor" (the fill of a
//                  bar or patch: 'none' or a colour; "Color" is its edge),
//                  "String" (a text's words), "FontSize" (a text's size in
//                  points, positive, at most 500),
//                  "XData", "YData" (real vectors), "DisplayName" (text)
#pragma once

#include <string_view>

#include "graphics_objects.h"
#include "mx.h"

namespace mexhost::graphics {

// A new array holding a copy of the property's value; null when there is no
// object with the handle or it has no such property.
mxArray* get_property(double handle, std::string_view name);

// Sets the property from value, which is read and not kept. Raises the
// host's error, leaving the property as it was, for an unknown handle or
// property, a read-only property, or a value the property cannot take.
void set_property(double handle, std::string_view name, const mxArray* value);

// As get_property, but raises for an unknown handle or property as
// set_property does.
mxArray* get_property_or_raise(double handle, std::string_view name);

// Raises as set_property would for the value, and changes nothing.
void check_property(double handle, std::string_view name, const mxArray* value);

// Whether a line has a property of that name, in any letter case.
bool is_line_property(std::string_view name);

// Sets a line's property on a line that need not be open yet.
void set_line_property(Line& line, std::string_view name, const mxArray* value);

}  // namespace mexhost::graphics
