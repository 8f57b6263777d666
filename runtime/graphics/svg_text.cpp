/*
 * Turns placed texts into SVG markup and splices such markup into a finished document. Each text
 * becomes one element whose content is escaped first, so that characters with a meaning in XML
 * cannot break the document.
 */
#include "svg_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "figure_text.h"

namespace mexhost::graphics {

namespace {

std::string escaped(const std::string& text) {
  std::string s;
  for (char c : text) {
    switch (c) {
      case '&': s += "&amp;"; break;
      case '<': s += "&lt;"; break;
      case '>': s += "&gt;"; break;
      case '"': s += "&quot;"; break;
      default:
        // Control characters cannot stand in XML.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
          s += ' ';
        } else {
          s += c;
        }
    }
  }
  return s;
}

// Clamping keeps the result within two hex digits; 0.5 gives 127.5, rounded to 128 and printed as
// 80.
unsigned channel(double fraction) { return static_cast<unsigned>(std::lround(std::clamp(fraction, 0.0, 1.0) * 255)); }

}  // namespace

std::string svg_text_elements(const std::vector<PlacedText>& texts) {
  std::string out;
  char head[512];
  for (const PlacedText& t : texts) {
    // Translation stands before rotation, so the text turns about its anchor and the x and y
    // offsets run along the turned axes.
    std::snprintf(head, sizeof head,
                  "<text transform=\"translate(%.3f %.3f) rotate(%g)\" x=\"%.3f\" y=\"%.3f\" "
                  "font-family=\"%s, sans-serif\" font-size=\"%g\"%s fill=\"#%02x%02x%02x\" xml:space=\"preserve\">",
                  t.anchor_x, t.anchor_y, t.angle, t.dx, t.dy, kFontFamily, t.style.size,
                  t.style.bold ? " font-weight=\"bold\"" : "", channel(t.color.red), channel(t.color.green),
                  channel(t.color.blue));
    out += head;
    out += escaped(t.text);
    out += "</text>\n";
  }
  return out;
}

void append_to_svg(std::string& document, const std::string& elements) {
  // Searching from the end finds the outermost closing tag even if nested svg elements close
  // earlier.
  const std::size_t end = document.rfind("</svg>");
  if (end == std::string::npos) throw std::runtime_error("the SVG document has no end");
  document.insert(end, elements);
}

}  // namespace mexhost::graphics
