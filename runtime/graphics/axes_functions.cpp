// The host functions that annotate and control the current axes: title,
// xlabel, ylabel, legend, grid, hold, axis, xlim and ylim.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "graphics_host_functions.h"
#include "graphics_objects.h"
#include "graphics_registry.h"
#include "graphics_values.h"
#include "mx_host.h"
#include "plot_frame.h"

namespace mexhost::graphics {

namespace {

// member picks which text of the axes is set, so title, xlabel and ylabel share one check. The
// text is checked before current_axes(), which may open a figure, so a refused call opens none.
void set_label(const char* function, std::string Axes::*member, int nrhs, mxArray* prhs[]) {
  check_counts(function, nrhs, 1, 1);
  std::optional<std::string> text = text_value(prhs[0]);
  if (!text) raise(std::string(function) + " takes its text as a char row.");
  current_axes().*member = *text;
  mark_changed();
}

// grid and hold: 'on' or 'off'; none, to toggle, when there is no argument.
std::optional<bool> switch_argument(const char* function, int nrhs, mxArray* prhs[]) {
  check_counts(function, nrhs, 0, 1);
  if (nrhs == 0) return std::nullopt;
  std::optional<std::string> word = text_value(prhs[0]);
  // switch_value is asked just for text, so a number such as 1 is refused although it could be
  // read as a switch.
  std::optional<bool> on = word ? switch_value(prhs[0]) : std::nullopt;
  if (!on) raise(std::string(function) + " takes 'on' or 'off'.");
  return on;
}

std::string lower(std::string text) {
  // tolower is undefined for negative values, which a plain char can hold for bytes above 127;
  // hence the unsigned char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The limits the current axes show now.
PlotFrame current_frame() {
  // Comes first because it may open the figure and its axes; current_figure() then gives the
  // figure that holds them.
  const Axes& axes = current_axes();
  return frame_of(current_figure(), axes);
}

// The data's extent on one axis, or the auto limits when there is no data
// (on a log axis, as the frame shows them).
Limits tight_limits(bool x_axis) {
  // Gathers the values of the lines alone; texts and images do not count.
  std::vector<double> values;
  for (const Line& line : current_axes().lines) {
    // Points are drawn in pairs, so with five x and three y values just the first three x count.
    const std::size_t points = std::min(line.x.size(), line.y.size());
    const std::vector<double>& v = x_axis ? line.x : line.y;
    values.insert(values.end(), v.begin(), v.begin() + static_cast<std::ptrdiff_t>(points));
  }
  // A log axis shows positive values only.
  if (x_axis ? current_axes().x_log : current_axes().y_log) std::erase_if(values, [](double v) { return !(v > 0); });
  std::optional<Limits> extent = data_extent(values);
  // Without values, or with all of them equal, there is no range to show: values of 3 alone give 3
  // to 3, which is not a valid Limits. The code below then chooses the limits another way.
  if (extent && extent->low < extent->high) return *extent;
  const PlotFrame frame = current_frame();
  if (x_axis ? frame.x_log : frame.y_log) return x_axis ? frame.x_shown : frame.y_shown;
  // On a linear axis the limits come from the values gathered here, not from the frame, which
  // would give back limits set by hand.
  const AxisScale scale = scale_for(values);
  return {scale.low, scale.high};
}

// member and x_axis must name the same axis: the first is where limits are stored, the second
// which side of the frame is read.
void limit_function(const char* function, std::optional<Limits> Axes::*member, bool x_axis, int nlhs, mxArray* plhs[],
                    int nrhs, mxArray* prhs[]) {
  check_counts(function, nrhs, 0, 1);
  if (nrhs == 0) {
    const PlotFrame frame = current_frame();
    const Limits shown = x_axis ? frame.x_shown : frame.y_shown;
    // Set even when nlhs is 0, since plhs has room for one value then, which becomes the answer.
    plhs[0] = row_array({shown.low, shown.high});
    return;
  }
  if (nlhs > 0) raise(std::string(function) + " gives the limits only when called without arguments.");
  const std::optional<std::string> mode = text_value(prhs[0]);
  if (mode) {
    if (lower(*mode) == "auto") {
      // With no stored limits the frame chooses them from the data again.
      current_axes().*member = std::nullopt;
    } else if (lower(*mode) == "manual") {
      // Freezes what is shown: if the data now gives 0 to 10, those become set limits, and lines
      // added later no longer move them.
      const PlotFrame frame = current_frame();
      current_axes().*member = x_axis ? frame.x_shown : frame.y_shown;
    } else {
      raise(std::string(function) + " takes [low high], 'auto' or 'manual'.");
    }
  } else {
    // Anything that is not text must be a numeric pair. [5 2] is refused, and the old limits stay,
    // because nothing is stored before this check.
    std::optional<std::vector<double>> v = real_values(prhs[0]);
    if (!v || !are_limits(*v)) raise(std::string(function) + " takes two finite numbers, the first below the second.");
    current_axes().*member = Limits{(*v)[0], (*v)[1]};
  }
  mark_changed();
}

}  // namespace

void title(int /*nlhs*/, mxArray* /*plhs*/[], int nrhs, mxArray* prhs[]) {
  set_label("title", &Axes::title, nrhs, prhs);
}
void xlabel(int /*nlhs*/, mxArray* /*plhs*/[], int nrhs, mxArray* prhs[]) {
  set_label("xlabel", &Axes::x_label, nrhs, prhs);
}
void ylabel(int /*nlhs*/, mxArray* /*plhs*/[], int nrhs, mxArray* prhs[]) {
  set_label("ylabel", &Axes::y_label, nrhs, prhs);
}

void legend(int /*nlhs*/, mxArray* /*plhs*/[], int nrhs, mxArray* prhs[]) {
  check_counts("legend", nrhs, 0, kAnyCount);
  // The words count just as a single argument: legend('off', 'b') names two lines "off" and "b".
  if (nrhs == 1) {
    const std::optional<std::string> word = text_value(prhs[0]);
    if (word && (lower(*word) == "off" || lower(*word) == "hide")) {
      current_axes().legend = false;
      mark_changed();
      return;
    }
    // Goes on as if called without arguments: no names are gathered, the lines keep those they
    // have, and the legend is turned on.
    if (word && lower(*word) == "show") nrhs = 0;
  }
  std::vector<std::string> names;
  if (nrhs == 1 && mxIsCell(prhs[0])) {
    for (std::size_t k = 0; k < mxGetNumberOfElements(prhs[0]); ++k) {
      std::optional<std::string> name = text_value(mxGetCell_730(prhs[0], k));
      if (!name) raise("legend takes the lines' names as text.");
      names.push_back(*name);
    }
  } else {
    for (int k = 0; k < nrhs; ++k) {
      std::optional<std::string> name = text_value(prhs[k]);
      if (!name) raise("legend takes the lines' names as text.");
      names.push_back(*name);
    }
  }
  // Looks at the axes without opening any, so that too many names can be refused without leaving
  // an empty figure behind. Null counts as no lines.
  const Axes* open = open_current_axes();
  std::size_t lines = 0;
  if (open != nullptr)
    for (const Line& line : open->lines) lines += line.in_legend ? 1 : 0;
  // Fewer names than lines are allowed; the lines left over keep their display names.
  if (names.size() > lines)
    raise("legend was given " + std::to_string(names.size()) + " names for " + std::to_string(lines) +
          (lines == 1 ? " line." : " lines."));
  Axes& axes = current_axes();
  std::size_t named = 0;
  // Lines kept out of the legend use up no name: for a line, its error bars and a second line, the
  // names "p" and "q" go to the first and the third.
  for (Line& line : axes.lines)
    if (line.in_legend && named < names.size()) line.display_name = names[named++];
  axes.legend = true;
  mark_changed();
}

void grid(int /*nlhs*/, mxArray* /*plhs*/[], int nrhs, mxArray* prhs[]) {
  const std::optional<bool> on = switch_argument("grid", nrhs, prhs);
  Axes& axes = current_axes();
  // Without an argument the x grid decides for both: x on and y off turns both off.
  axes.x_grid = axes.y_grid = on.value_or(!axes.x_grid);
  mark_changed();
}

void hold(int /*nlhs*/, mxArray* /*plhs*/[], int nrhs, mxArray* prhs[]) {
  const std::optional<bool> on = switch_argument("hold", nrhs, prhs);
  Axes& axes = current_axes();
  axes.hold = on.value_or(!axes.hold);
  mark_changed();
}

void axis(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  check_counts("axis", nrhs, 0, 1);
  if (nrhs == 0) {
    const PlotFrame frame = current_frame();
    const Limits x = frame.x_shown, y = frame.y_shown;
    // The same order as the vector axis takes, so the answer can be passed back to restore the
    // view.
    plhs[0] = row_array({x.low, x.high, y.low, y.high});
    return;
  }
  if (nlhs > 0) raise("axis gives the limits only when called without arguments.");
  const std::optional<std::string> mode = text_value(prhs[0]);
  if (mode && lower(*mode) == "auto") {
    current_axes().x_limits = current_axes().y_limits = std::nullopt;
  } else if (mode && lower(*mode) == "tight") {
    // Both are worked out before either is stored, because tight_limits may read the current
    // frame, which would otherwise already show the new x limits.
    const Limits x = tight_limits(true), y = tight_limits(false);
    current_axes().x_limits = x;
    current_axes().y_limits = y;
  } else {
    // Text other than the two words leaves v empty and so ends in the same error as a bad vector.
    std::optional<std::vector<double>> v = mode ? std::nullopt : real_values(prhs[0]);
    // The size is tested before the elements are read, and both pairs before either is stored: [0
    // 10 5 5] fails on its second pair and leaves the x limits alone too.
    if (!v || v->size() != 4 || !are_limits({(*v)[0], (*v)[1]}) || !are_limits({(*v)[2], (*v)[3]}))
      raise("axis takes [x0 x1 y0 y1], each pair finite and increasing, or 'auto' or 'tight'.");
    current_axes().x_limits = Limits{(*v)[0], (*v)[1]};
    current_axes().y_limits = Limits{(*v)[2], (*v)[3]};
  }
  mark_changed();
}

void xlim(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  limit_function("xlim", &Axes::x_limits, true, nlhs, plhs, nrhs, prhs);
}
void ylim(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  limit_function("ylim", &Axes::y_limits, false, nlhs, plhs, nrhs, prhs);
}

}  // namespace mexhost::graphics
