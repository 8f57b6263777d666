/*
 * Formats into a 256-byte stack buffer first, and runs a second pass into a heap string only when
 * the text does not fit.
 */
#include "formatting.h"

#include <cstdio>

namespace mexhost {

std::string format_text(const char* format, std::va_list args) {
  if (format == nullptr) return {};
  char small[256];
  std::va_list again;
  // The first pass uses up args, so the second reads this copy.
  va_copy(again, args);
  int length = std::vsnprintf(small, sizeof small, format, args);
  if (length < 0) {
    va_end(again);
    return {};
  }
  if (static_cast<std::size_t>(length) < sizeof small) {
    va_end(again);
    return std::string(small, static_cast<std::size_t>(length));
  }
  std::string large(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(large.data(), large.size(), format, again);
  va_end(again);
  large.resize(static_cast<std::size_t>(length));
  return large;
}

}  // namespace mexhost
