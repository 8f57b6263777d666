// Line specifications ('r--o': colour, line style, marker) and the names of
// colours, line styles and markers that properties take.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "graphics_objects.h"

namespace mexhost::graphics {

struct LineSpec {
  std::optional<Rgb> color;
  std::optional<std::string> style;   // "-", "--", ":" or "-."
  std::optional<std::string> marker;  // one of "o+*.xsd^v<>"
};

// The parts of a line specification, each given once in any order; none when
// the text is not one.
std::optional<LineSpec> parse_line_spec(std::string_view text);

// Gives the line what the specification names: a marker without a line
// style draws the markers alone.
void apply_line_spec(Line& line, const LineSpec& spec);

// A colour by its letter (r g b c m y k w) or name (red ... white).
std::optional<Rgb> color_named(std::string_view name);
bool is_line_style(std::string_view text);  // "-", "--", ":", "-." or "none"
bool is_marker(std::string_view text);      // one of "o+*.xsd^v<>", or "none"

inline constexpr const char* kLineStyles = "'-', '--', ':', '-.' or 'none'";
inline constexpr const char* kMarkers = "'o', '+', '*', '.', 'x', 's', 'd', '^', 'v', '<', '>' or 'none'";

}  // namespace mexhost::graphics
