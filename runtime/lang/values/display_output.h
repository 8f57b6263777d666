// Text on its way to the console: gathered into pieces of about 64 KiB, each
// handed on as it fills, so showing a large value never holds its whole
// text. Ctrl-C is looked at between pieces and stops the display.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "errors.h"

namespace mexhost::lang {

using TextSink = std::function<void(std::string_view)>;

class DisplayOutput {
 public:
  explicit DisplayOutput(TextSink sink) : sink_(std::move(sink)) {}

  // Callers add whole lines, so a display stopped by Ctrl-C ends at a line's end.
  DisplayOutput& operator<<(std::string_view text) {
    gathered_ += text;
    if (gathered_.size() >= kPiece) {
      flush();
      stop_if_interrupted();
    }
    return *this;
  }

  void flush() {
    if (!gathered_.empty()) sink_(gathered_);
    gathered_.clear();
  }

 private:
  static constexpr std::size_t kPiece = 64 * 1024;
  TextSink sink_;
  std::string gathered_;
};

}  // namespace mexhost::lang
