#include "plot_frame.h"

#include <algorithm>
#include <vector>

namespace mexhost::graphics {

PlotFrame frame_of(const Axes& axes) {
  std::vector<double> xs, ys;
  for (const Line& line : axes.lines) {
    const std::size_t points = std::min(line.x.size(), line.y.size());
    xs.insert(xs.end(), line.x.begin(), line.x.begin() + static_cast<std::ptrdiff_t>(points));
    ys.insert(ys.end(), line.y.begin(), line.y.begin() + static_cast<std::ptrdiff_t>(points));
  }
  PlotFrame frame;
  frame.x = scale_for(xs);
  frame.y = scale_for(ys);
  return frame;
}

}  // namespace mexhost::graphics
