// Reading and writing graphics object properties by name (any letter case).
//   every object:   "Type" (text, read-only)
//   figure, axes:   "Children" (column of handles, read-only)
//   axes, line:     "Parent" (handle, read-only)
//   line:           "LineWidth" (one positive finite number, in points),
//                   "Color" (red, green, blue from 0 to 1),
//                   "XData", "YData" (real vectors)
#pragma once

#include <string_view>

#include "mx.h"

namespace mexhost::graphics {

// A new array holding a copy of the property's value (a char row for
// "Type", else a real double array); null when there is no object with the
// handle or it has no such property.
mxArray* get_property(double handle, std::string_view name);

// Sets the property from value, which is read and not kept. Raises the
// host's error, leaving the property as it was, for an unknown handle or
// property, a read-only property, or a value the property cannot take.
void set_property(double handle, std::string_view name, const mxArray* value);

}  // namespace mexhost::graphics
