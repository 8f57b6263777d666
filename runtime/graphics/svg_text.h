// Text in an SVG file as text elements, which readers can select and search,
// where cairo's SVG surface would write the glyphs' outlines.
#pragma once

#include <string>
#include <vector>

#include "figure_drawing.h"

namespace mexhost::graphics {

// The texts as SVG text elements, one per line, filled black.
std::string svg_text_elements(const std::vector<PlacedText>& texts);

// Puts the elements last in the document, over everything else, before its
// closing tag; throws std::runtime_error when the document has none.
void append_to_svg(std::string& document, const std::string& elements);

}  // namespace mexhost::graphics
