#include "graphics_objects.h"

#include "graphics_registry.h"

#include <array>
#include <utility>

namespace mexhost::graphics {

namespace {

FigureRegistry& registry() { return figure_registry(); }

// Half-way between whole numbers, so never a figure's number.
double next_object_handle() { return registry().next_serial++ + 0.5; }

}  // namespace

std::span<const Rgb> default_line_colors() {
  // Distinct for readers with any common form of colour blindness.
  static constexpr std::array<Rgb, 6> colors{{{0.000, 0.447, 0.698},
                                              {0.835, 0.369, 0.000},
                                              {0.000, 0.620, 0.451},
                                              {0.800, 0.475, 0.655},
                                              {0.902, 0.624, 0.000},
                                              {0.337, 0.706, 0.914}}};
  return colors;
}

const std::map<int, Figure>& open_figures() { return registry().figures; }

Figure& new_figure() {
  FigureRegistry& r = registry();
  int number = 1;
  while (r.figures.contains(number)) ++number;
  r.current = number;
  return r.figures[number] = Figure{static_cast<double>(number), std::nullopt};
}

Axes& current_axes() {
  FigureRegistry& r = registry();
  auto it = r.figures.find(r.current);
  Figure& figure = it == r.figures.end() ? new_figure() : it->second;
  if (!figure.axes) figure.axes = Axes{next_object_handle(), figure.handle, {}};
  return *figure.axes;
}

std::vector<double> replace_current_lines(const std::vector<double>& x, std::vector<std::vector<double>> ys) {
  Axes& axes = current_axes();
  std::span<const Rgb> colors = default_line_colors();
  std::vector<Line> lines;
  std::vector<double> handles;
  lines.reserve(ys.size());
  handles.reserve(ys.size());
  for (std::size_t k = 0; k < ys.size(); ++k) {
    lines.push_back(Line{next_object_handle(), axes.handle, x, std::move(ys[k]), kDefaultLineWidth,
                         colors[k % colors.size()]});
    handles.push_back(lines.back().handle);
  }
  axes.lines = std::move(lines);
  return handles;
}

void close_all_figures() {
  FigureRegistry& r = registry();
  r.figures.clear();
  r.current = 0;
}

Object find_object(double handle) {
  for (auto& [number, figure] : registry().figures) {
    if (figure.handle == handle) return &figure;
    if (!figure.axes) continue;
    if (figure.axes->handle == handle) return &*figure.axes;
    for (Line& line : figure.axes->lines)
      if (line.handle == handle) return &line;
  }
  return std::monostate{};
}

}  // namespace mexhost::graphics
