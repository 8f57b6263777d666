// The open figures: graphics' own state, which reset_host_state() resets
// through the reset graphics adds to the services' list.
#pragma once

#include <cstdint>
#include <map>

#include "figure_windows.h"
#include "graphics_objects.h"

namespace mexhost::graphics {

struct FigureRegistry {
  std::map<int, Figure> figures;
  int current = 0;  // number of the current figure; 0 when none is open
  double next_serial = 1;
  std::uint64_t revision = 0;        // counts changes
  FigureWindows* windows = nullptr;  // the windows showing the figures, while there are
};

FigureRegistry& figure_registry();

// The current figure's axes; null when there are none. Opens nothing.
Axes* open_current_axes();

// How many lines of the current axes the next plot keeps: all of them when
// hold is on, else none. Opens nothing.
std::size_t lines_kept_by_next_plot();
// Draws the lines, whose handles and parents are not set yet, into the
// current axes as plot does: after the lines there when hold is on, else in
// place of them, with the axes reset. Returns the new lines' handles.
std::vector<double> add_plotted_lines(std::vector<Line> lines);
// Draws the lines after those of the current axes, whatever hold says, as
// line does. Returns the new lines' handles.
std::vector<double> add_lines(std::vector<Line> lines);
// Adds the image (Type "image") to the current axes as plot adds lines
// (after what is there when hold is on, else in place of it); axes that had
// nothing else then show the extents, y growing downwards. Returns its handle.
double add_image(Line image, const Limits& x_extent, const Limits& y_extent);
// Adds the text (Type "text") to the current axes; returns its handle.
double add_text(Line text);
// Counts every change of the figures, so that what shows them knows when to
// draw anew. Whatever changes an object calls mark_changed.
std::uint64_t figures_revision();
void mark_changed();

}  // namespace mexhost::graphics
