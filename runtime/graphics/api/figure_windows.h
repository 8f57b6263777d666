// The open figures shown on an X display, each in a window of its own.
#pragma once

#include <memory>

#include "mx_host.h"

namespace mexhost::graphics {

class MEXHOST_API FigureWindows {
 public:
  // Connects to the display named, or to $DISPLAY when null; throws
  // std::runtime_error when it cannot.
  explicit FigureWindows(const char* display_name = nullptr);
  ~FigureWindows();
  FigureWindows(const FigureWindows&) = delete;
  FigureWindows& operator=(const FigureWindows&) = delete;

  // Brings the windows in line with the figures and takes the display's
  // events: opens a window, titled "Figure N" and of the figure's size and
  // place, for each new figure; closes the windows of closed figures; moves,
  // resizes and draws anew those whose figure changed or was uncovered. A
  // window the user closes closes its figure, and one the user resizes
  // resizes it. Never waits.
  void refresh();

 private:
  struct Display;
  std::unique_ptr<Display> display_;
};

}  // namespace mexhost::graphics
