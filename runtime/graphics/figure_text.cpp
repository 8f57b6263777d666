/*
 * Sets a text style on a cairo context and measures a text's ink with it, either on a context
 * passed in or on the one-pixel one that TextMeasure owns.
 */
#include "figure_text.h"

namespace mexhost::graphics {

void use_text_style(cairo_t* cr, TextStyle style) {
  cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                         style.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, style.size);
  cairo_font_options_t* options = cairo_font_options_create();
  // Metric hinting would round the advances to whole device pixels, so the same text could measure
  // differently from one target to another.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

TextInk measure_text(cairo_t* cr, const std::string& text, TextStyle style) {
  use_text_style(cr, style);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  return {e.x_bearing, e.y_bearing, e.width, e.height};
}

TextMeasure::TextMeasure() : surface_(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1)), cr_(cairo_create(surface_)) {}

TextMeasure::~TextMeasure() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

}  // namespace mexhost::graphics
