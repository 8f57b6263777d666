// The host console, mexPrintf, which writes to it, and the latest warning shown there.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

#include "host_state.h"
#include "mex.h"

namespace mexhost {

ConsoleSink set_console_sink(ConsoleSink sink) { return std::exchange(host_state().console, std::move(sink)); }

void console_write(std::string_view bytes) {
  HostState& state = host_state();
  if (const ConsoleSink& sink = state.console) {
    sink(bytes);
  } else if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::ferror(stdout)) {
    note_console_error(errno);  // a line-buffered stream takes the bytes, then fails to write them
  }
}

void note_console_error(int error) {
  HostState& state = host_state();
  if (state.console_error != 0) return;
  state.console_error = error != 0 ? error : EIO;
  request_interrupt();  // what is printed from here on is lost: the run stops at its next safe point
}

int console_error() { return host_state().console_error; }

void show_warning(const std::string& message, const std::string& identifier) {
  HostState& state = host_state();
  auto set = state.warnings_by_identifier.find(identifier);
  if (!(set == state.warnings_by_identifier.end() ? state.warnings_on : set->second)) return;
  state.last_warning = {message, identifier};
  if (state.warning_sink) {
    state.warning_sink(state.last_warning);
  } else {
    console_write("Warning: " + message + "\n");
  }
}

WarningSink set_warning_sink(WarningSink sink) { return std::exchange(host_state().warning_sink, std::move(sink)); }

void set_warning_enabled(const std::string& identifier, bool on) {
  HostState& state = host_state();
  if (identifier.empty() || identifier == "all") {
    state.warnings_on = on;
    state.warnings_by_identifier.clear();
  } else {
    state.warnings_by_identifier[identifier] = on;
  }
}

Warning last_warning() { return host_state().last_warning; }

void set_last_warning(Warning warning) { host_state().last_warning = std::move(warning); }

}  // namespace mexhost

extern "C" int mexPrintf(const char* format, ...) {
  mexhost::stop_if_interrupted();
  if (format == nullptr) return 0;
  char small[256];
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return length;
  }
  // The length, not a terminator, tells where the text ends: "%c" of 0 prints a zero byte.
  if (static_cast<std::size_t>(length) < sizeof small) {
    va_end(again);
    mexhost::console_write({small, static_cast<std::size_t>(length)});
    return length;
  }
  std::string large(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(large.data(), large.size(), format, again);
  va_end(again);
  mexhost::console_write({large.data(), static_cast<std::size_t>(length)});
  return length;
}
