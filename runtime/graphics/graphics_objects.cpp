/*
 * Keeps the open figures and the tree under them (axes, then lines, texts and images) in one
 * registry, and creates, finds, resets and closes them. Drawing calls reach their target through
 * current_figure and current_axes, which open what is missing, while open_current_axes only looks.
 * Plotting passes through axes_for_next_plot, which applies hold, before new objects get their
 * handle and parent. Objects are found again by handle with find_object, and mark_changed counts
 * changes for figures_revision.
 */
#include "graphics_objects.h"

#include "graphics_registry.h"

#include <array>
#include <utility>

namespace mexhost::graphics {

namespace {

FigureRegistry& registry() { return figure_registry(); }

// Half-way between whole numbers, so never a figure's number.
double next_object_handle() { return registry().next_serial++ + 0.5; }

// Makes the figure current whether it is new or already open; try_emplace leaves an open figure's
// contents alone, and only a new one gets its number as handle.
Figure& open_figure(int number) {
  FigureRegistry& r = registry();
  r.current = number;
  mark_changed();
  auto [it, added] = r.figures.try_emplace(number);
  if (added) it->second.handle = number;
  return it->second;
}

// Adds a line with the next default colour to axes.
Line& add_line(Axes& axes, std::vector<double> x, std::vector<double> y) {
  std::span<const Rgb> colors = default_line_colors();
  Line line;
  line.handle = next_object_handle();
  line.parent = axes.handle;
  line.x = std::move(x);
  line.y = std::move(y);
  // Chosen by the lines already there: with six colours the first line takes colour 0 and the
  // seventh (6 % 6) takes colour 0 again.
  line.color = colors[axes.lines.size() % colors.size()];
  mark_changed();
  return axes.lines.emplace_back(std::move(line));
}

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
  // The lowest free number from 1 up: with figures 1, 2 and 4 open, the new one is 3.
  int number = 1;
  while (registry().figures.contains(number)) ++number;
  return open_figure(number);
}

Figure& select_figure(int number) { return open_figure(number); }

Figure& current_figure() {
  FigureRegistry& r = registry();
  auto it = r.figures.find(r.current);
  return it == r.figures.end() ? new_figure() : it->second;
}

Axes* axes_of_figure(Figure& figure, double handle) {
  for (Axes& axes : figure.axes)
    if (axes.handle == handle) return &axes;
  return nullptr;
}

Axes& add_axes(const Region& outer) {
  Figure& figure = current_figure();
  Axes& axes = figure.axes.emplace_back();
  axes.handle = next_object_handle();
  axes.parent = figure.handle;
  axes.outer = outer;
  figure.current_axes = axes.handle;
  mark_changed();
  return axes;
}

Axes& current_axes() {
  Figure& figure = current_figure();
  // A figure with no axes has no match for its current_axes handle, so one with the default region
  // is added.
  if (Axes* axes = axes_of_figure(figure, figure.current_axes)) return *axes;
  return add_axes(Region{});
}

// Ignores hold and keeps the axes' other settings. Clearing first makes the colours start again
// from the first default; x is copied for each line, y is moved.
std::vector<double> replace_current_lines(const std::vector<double>& x, std::vector<std::vector<double>> ys) {
  Axes& axes = current_axes();
  axes.lines.clear();
  std::vector<double> handles;
  for (std::vector<double>& y : ys) handles.push_back(add_line(axes, x, std::move(y)).handle);
  mark_changed();
  return handles;
}

Axes* open_current_axes() {
  FigureRegistry& r = registry();
  auto it = r.figures.find(r.current);
  return it == r.figures.end() ? nullptr : axes_of_figure(it->second, it->second.current_axes);
}

std::size_t lines_kept_by_next_plot() {
  const Axes* axes = open_current_axes();
  return axes == nullptr || !axes->hold ? 0 : axes->lines.size();
}

// Resets the current axes unless hold is on, keeping their handle and place.
Axes& axes_for_next_plot() {
  Axes& axes = current_axes();
  if (!axes.hold) {
    // Assigned over the old axes in place, so references to them hold and the figure's
    // current_axes still matches. Whatever is not copied here, such as the title, limits and
    // scales, returns to its default.
    Axes fresh;
    fresh.handle = axes.handle;
    fresh.parent = axes.parent;
    fresh.outer = axes.outer;
    fresh.box = axes.box;
    axes = std::move(fresh);
  }
  return axes;
}

std::vector<double> add_plotted_lines(std::vector<Line> lines) {
  axes_for_next_plot();
  // add_lines finds the same axes again, since the reset kept their handle.
  return add_lines(std::move(lines));
}

double add_image(Line image, const Limits& x_extent, const Limits& y_extent) {
  Axes& axes = axes_for_next_plot();
  // With hold on and a line or image already there, the limits and direction stay as they are.
  if (axes.images.empty() && axes.lines.empty()) {
    // A new image's axes show it whole, its first row at the top.
    axes.x_limits = x_extent;
    axes.y_limits = y_extent;
    axes.y_reversed = true;
  }
  image.handle = next_object_handle();
  image.parent = axes.handle;
  axes.images.push_back(std::move(image));
  mark_changed();
  return axes.images.back().handle;
}

double add_text(Line text) {
  Axes& axes = current_axes();
  text.handle = next_object_handle();
  text.parent = axes.handle;
  axes.texts.push_back(std::move(text));
  mark_changed();
  return axes.texts.back().handle;
}

// Keeps the colours the caller gave, unlike add_line, and returns the handles in the order of the
// lines.
std::vector<double> add_lines(std::vector<Line> lines) {
  Axes& axes = current_axes();
  std::vector<double> handles;
  for (Line& line : lines) {
    line.handle = next_object_handle();
    line.parent = axes.handle;
    handles.push_back(line.handle);
    axes.lines.push_back(std::move(line));
  }
  mark_changed();
  return handles;
}

bool close_figure(int number) {
  FigureRegistry& r = registry();
  if (r.figures.erase(number) == 0) return false;
  // Closing the current figure hands over to the highest number left: closing 2 of 1, 2 and 5
  // makes 5 current. Closing another figure leaves the current one alone.
  if (r.current == number) r.current = r.figures.empty() ? 0 : r.figures.rbegin()->first;
  mark_changed();
  return true;
}

void close_all_figures() {
  FigureRegistry& r = registry();
  r.figures.clear();
  r.current = 0;
  mark_changed();
}

// The result points into the registry, so it must not be used after its figure is closed or its
// axes are reset. An unknown handle gives monostate.
Object find_object(double handle) {
  for (auto& [number, figure] : registry().figures) {
    if (figure.handle == handle) return &figure;
    for (Axes& axes : figure.axes) {
      if (axes.handle == handle) return &axes;
      for (Line& line : axes.lines)
        if (line.handle == handle) return &line;
      for (Line& text : axes.texts)
        if (text.handle == handle) return &text;
      for (Line& image : axes.images)
        if (image.handle == handle) return &image;
    }
  }
  return std::monostate{};
}

std::uint64_t figures_revision() { return registry().revision; }
void mark_changed() { ++registry().revision; }

}  // namespace mexhost::graphics
