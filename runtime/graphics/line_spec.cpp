/*
 * Recognises the short texts that describe how a line looks. parse_line_spec reads a text from
 * left to right into a LineSpec, using the same colour table and marker letters as the
 * single-value checks, and apply_line_spec then writes the result into a Line. Unrecognised text
 * gives an empty optional or false, never an error.
 */
#include "line_spec.h"

#include <algorithm>
#include <cctype>

namespace mexhost::graphics {

namespace {

struct NamedColor {
  char letter;
  const char* name;
  Rgb rgb;
};

constexpr NamedColor kColors[] = {
    {'r', "red", {1, 0, 0}},     {'g', "green", {0, 1, 0}},  {'b', "blue", {0, 0, 1}},  {'c', "cyan", {0, 1, 1}},
    {'m', "magenta", {1, 0, 1}}, {'y', "yellow", {1, 1, 0}}, {'k', "black", {0, 0, 0}}, {'w', "white", {1, 1, 1}},
};

constexpr std::string_view kMarkerLetters = "o+*.xsd^v<>";

}  // namespace

// Letters match in lower case only, names in any case: "r" and "RED" are red, "R" is nothing.
std::optional<Rgb> color_named(std::string_view name) {
  for (const NamedColor& c : kColors) {
    if (name.size() == 1 && name[0] == c.letter) return c.rgb;
    // Passing both ends makes the lengths count, so "re" does not match "red". Only the argument
    // is lowered, so the table's names must stay in lower case.
    if (std::equal(name.begin(), name.end(), c.name, c.name + std::char_traits<char>::length(c.name),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
      return c.rgb;
  }
  return std::nullopt;
}

bool is_line_style(std::string_view text) {
  return text == "-" || text == "--" || text == ":" || text == "-." || text == "none";
}

bool is_marker(std::string_view text) {
  return text == "none" || (text.size() == 1 && kMarkerLetters.find(text[0]) != std::string_view::npos);
}

std::optional<LineSpec> parse_line_spec(std::string_view text) {
  if (text.empty()) return std::nullopt;
  LineSpec spec;
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    // Two-character styles are tried first; otherwise "--" would read as two "-" styles and be
    // refused. Thus "r--o" yields red, "--" and "o", while "-." is a style and ".-" a point marker
    // with a solid line.
    if (rest.starts_with("--") || rest.starts_with("-.")) {
      if (spec.style) return std::nullopt;
      spec.style = std::string(rest.substr(0, 2));
      i += 2;
    } else if (rest[0] == '-' || rest[0] == ':') {
      if (spec.style) return std::nullopt;
      spec.style = std::string(1, rest[0]);
      ++i;
    } else if (kMarkerLetters.find(rest[0]) != std::string_view::npos) {
      if (spec.marker) return std::nullopt;
      spec.marker = std::string(1, rest[0]);
      ++i;
    } else if (std::optional<Rgb> color = color_named(rest.substr(0, 1))) {
      if (spec.color) return std::nullopt;
      spec.color = color;
      ++i;
    } else {
      return std::nullopt;
    }
  }
  return spec;
}

// Colour stays as it was unless named, but style and marker are always overwritten: "r" gives a
// solid line without markers, "o" gives style "none".
void apply_line_spec(Line& line, const LineSpec& spec) {
  if (spec.color) line.color = *spec.color;
  line.style = spec.style.value_or(spec.marker ? "none" : "-");
  line.marker = spec.marker.value_or("none");
}

}  // namespace mexhost::graphics
