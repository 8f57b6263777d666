// printf-style formatting for the services that take a format.
#pragma once

#include <cstdarg>
#include <string>

namespace mexhost {

// The formatted text; its length, not a terminator, tells where it ends ("%c" of 0 gives a zero byte).
std::string format_text(const char* format, std::va_list args);

}  // namespace mexhost
