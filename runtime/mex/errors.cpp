// The error calls end the plug-in call by raising the host's error, which
// unwinds through the plug-in to the loader; the warning calls print and
// return.
#include <cstdarg>
#include <string>

#include "formatting.h"
#include "mex.h"
#include "mex_host.h"
#include "mx_host.h"

extern "C" {

void mexErrMsgTxt(const char* message) { mexhost::raise(message == nullptr ? "" : message); }

void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string message = mexhost::format_text(format, args);
  va_end(args);
  mexhost::raise_with_id(identifier == nullptr ? "" : identifier, std::move(message));
}

void mexWarnMsgTxt(const char* message) { mexhost::show_warning(message == nullptr ? "" : message); }

// The identifier is not shown; lastwarn gives it.
void mexWarnMsgIdAndTxt(const char* identifier, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string message = mexhost::format_text(format, args);
  va_end(args);
  mexhost::show_warning(message, identifier == nullptr ? "" : identifier);
}

}  // extern "C"
