// The text of a figure: its font and sizes, measured the same on every
// target so that a figure has one layout in PNG, SVG, PDF and on the screen.
#pragma once

#include <cairo.h>

#include <string>

namespace mexhost::graphics {

// A sans-serif font that a fresh system has (fonts-dejavu-core); fontconfig
// finds another sans-serif face when it is missing.
inline constexpr const char* kFontFamily = "DejaVu Sans";

struct TextStyle {
  double size;  // points
  bool bold;
};

inline constexpr TextStyle kTickText{10, false};
inline constexpr TextStyle kLabelText{11, false};
inline constexpr TextStyle kTitleText{12, true};
inline constexpr TextStyle kLegendText{9, false};

// Selects the style's font on cr, with metrics that do not depend on the
// target's resolution.
void use_text_style(cairo_t* cr, TextStyle style);

// The ink of a text set in a style: its size and where it lies from the
// point the text starts at on its baseline.
struct TextInk {
  double x_bearing = 0, y_bearing = 0, width = 0, height = 0;
};
TextInk measure_text(cairo_t* cr, const std::string& text, TextStyle style);

// A context for measuring text only, with nothing to draw on.
class TextMeasure {
 public:
  TextMeasure();
  ~TextMeasure();
  TextMeasure(const TextMeasure&) = delete;
  TextMeasure& operator=(const TextMeasure&) = delete;
  TextInk operator()(const std::string& text, TextStyle style) const { return measure_text(cr_, text, style); }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

}  // namespace mexhost::graphics
