#include "plot_frame.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "figure_text.h"

namespace mexhost::graphics {

namespace {

constexpr int kMostIntervals = 10;
constexpr double kLeastLabelSpace = 0.6 * kTickText.size;  // between neighbouring tick labels

using ScaleMaker = std::function<AxisScale(int max_intervals)>;

// On a log axis the values and limits are taken as exponents; limits set
// by hand that are not both positive are left to the data there.
bool kept_on_scale(const std::optional<Limits>& limits, bool log) { return limits && (!log || limits->low > 0); }

ScaleMaker scale_maker(const std::optional<Limits>& limits, std::vector<double> values, bool log) {
  if (log) {
    for (double& v : values) v = to_exponent(v);
    if (kept_on_scale(limits, log))
      return [exponents = Limits{std::log10(limits->low), std::log10(limits->high)}](int n) {
        return log_scale_within(exponents, n);
      };
    return [values = std::move(values)](int n) { return log_scale_for(values, n); };
  }
  if (limits) return [limits = *limits](int n) { return scale_within(limits, n); };
  return [values = std::move(values)](int n) { return scale_for(values, n); };
}

// The limits shown in data units: those set by hand exactly, else the scale's.
template <typename ToData>
Limits shown_limits(const std::optional<Limits>& limits, bool log, const AxisScale& scale, ToData to_data) {
  return kept_on_scale(limits, log) ? *limits : Limits{to_data(scale.low), to_data(scale.high)};
}

// Whether labels placed at the positions, each extent long along the axis,
// keep the least space between them.
bool labels_apart(const std::vector<double>& positions, const std::vector<double>& extents) {
  for (std::size_t k = 1; k < positions.size(); ++k)
    if (std::abs(positions[k] - positions[k - 1]) < (extents[k] + extents[k - 1]) / 2 + kLeastLabelSpace) return false;
  return true;
}

// The scale with the most intervals, up to kMostIntervals, whose labels fit
// along an axis of the given length; failing that, the one with the fewest,
// its labels thinned until none overlap.
AxisScale fitted_scale(const ScaleMaker& make, double length, const TextMeasure& measure, bool along_x) {
  AxisScale scale;
  std::vector<double> positions, extents;
  for (int n = kMostIntervals; n >= 1; --n) {
    scale = make(n);
    positions.clear();
    extents.clear();
    for (std::size_t k = 0; k < scale.ticks.size(); ++k) {
      positions.push_back(PlotFrame::fraction(scale.ticks[k], scale) * length);
      const TextInk ink = measure(scale.labels[k], kTickText);
      extents.push_back(along_x ? ink.width : ink.height);
    }
    if (labels_apart(positions, extents)) return scale;
    n = std::min<int>(n, static_cast<int>(scale.ticks.size()) - 1);  // the next try has fewer intervals
  }
  std::size_t kept = 0;
  for (std::size_t k = 1; k < scale.ticks.size(); ++k) {
    if (std::abs(positions[k] - positions[kept]) < (extents[k] + extents[kept]) / 2 + kLeastLabelSpace) {
      scale.labels[k].clear();
    } else {
      kept = k;
    }
  }
  return scale;
}

double widest(const AxisScale& scale, const TextMeasure& measure) {
  double most = 0;
  for (const std::string& label : scale.labels) most = std::max(most, measure(label, kTickText).width);
  return most;
}

// The room a label of the style takes across its line, or none for no text.
double line_room(const std::string& text, TextStyle style, const TextMeasure& measure) {
  if (text.empty()) return 0;
  return measure("Xg", style).height + kLabelGap;
}

double colorbar_labels_width(const Axes& axes, const TextMeasure& measure) {
  return widest(colorbar_scale(axes), measure);
}

}  // namespace

PlotFrame frame_of(const Figure& figure, const Axes& axes) {
  PlotFrame frame;
  const TextMeasure measure;
  std::vector<double> xs, ys;
  for (const Line& line : axes.lines) {
    const std::size_t points = std::min(line.x.size(), line.y.size());
    xs.insert(xs.end(), line.x.begin(), line.x.begin() + static_cast<std::ptrdiff_t>(points));
    ys.insert(ys.end(), line.y.begin(), line.y.begin() + static_cast<std::ptrdiff_t>(points));
  }
  // An image spans half a cell beyond its first and last cells' centres.
  for (const Line& image : axes.images) {
    const std::size_t rows = image.cdata_rows, columns = rows == 0 ? 0 : image.cdata.size() / rows;
    const double half_x = columns > 1 ? (image.x[1] - image.x[0]) / (2.0 * (columns - 1)) : 0.5;
    const double half_y = rows > 1 ? (image.y[1] - image.y[0]) / (2.0 * (rows - 1)) : 0.5;
    xs.insert(xs.end(), {image.x[0] - half_x, image.x[1] + half_x});
    ys.insert(ys.end(), {image.y[0] - half_y, image.y[1] + half_y});
  }
  frame.y_reversed = axes.y_reversed;
  frame.x_log = axes.x_log;
  frame.y_log = axes.y_log;
  const ScaleMaker x_scale = scale_maker(axes.x_limits, std::move(xs), axes.x_log);
  const ScaleMaker y_scale = scale_maker(axes.y_limits, std::move(ys), axes.y_log);

  if (axes.box) {
    // A box set by hand, in fractions of the figure, stays as set.
    frame.left = axes.box->left * figure.width;
    frame.top = (1 - axes.box->bottom - axes.box->height) * figure.height;
    frame.width = std::max(1.0, axes.box->width * figure.width);
    frame.height = std::max(1.0, axes.box->height * figure.height);
    frame.y = fitted_scale(y_scale, frame.height, measure, false);
    frame.x = fitted_scale(x_scale, frame.width, measure, true);
    frame.x_shown = shown_limits(axes.x_limits, axes.x_log, frame.x, [&](double v) { return frame.data_x(v); });
    frame.y_shown = shown_limits(axes.y_limits, axes.y_log, frame.y, [&](double v) { return frame.data_y(v); });
    return frame;
  }
  // The part of the figure the axes take, in points from its top left.
  const double area_left = axes.outer.left * figure.width, area_width = axes.outer.width * figure.width;
  const double area_top = (1 - axes.outer.bottom - axes.outer.height) * figure.height;
  const double area_height = axes.outer.height * figure.height;

  // The least margins keep the box off the edges by the same share on each side.
  const double least_side = 0.08 * area_width, least_end = 0.07 * area_height;
  const double tick_label_height = measure("0123456789", kTickText).height;
  frame.top = area_top + std::max(least_end, kOuterPad + line_room(axes.title, kTitleText, measure));
  const double bottom =
      std::max(least_end, kOuterPad + tick_label_height + kTickLabelGap + line_room(axes.x_label, kLabelText, measure));
  frame.height = std::max(1.0, area_top + area_height - frame.top - bottom);
  frame.y = fitted_scale(y_scale, frame.height, measure, false);

  const double y_labels =
      kOuterPad + line_room(axes.y_label, kLabelText, measure) + widest(frame.y, measure) + kTickLabelGap;
  // The x labels may reach past the box's ends by half their width; two
  // rounds, as the margins and the ticks depend on each other.
  double left = std::max(least_side, y_labels), right = least_side;
  if (axes.colorbar) right += kColorbarGap + kColorbarWidth + kTickLabelGap + colorbar_labels_width(axes, measure);
  for (int round = 0; round < 2; ++round) {
    frame.left = area_left + left;
    frame.width = std::max(1.0, area_width - left - right);
    frame.x = fitted_scale(x_scale, frame.width, measure, true);
    for (std::size_t k = 0; k < frame.x.ticks.size(); ++k) {
      const double half = measure(frame.x.labels[k], kTickText).width / 2;
      const double at = frame.to_x(frame.x.ticks[k]) - frame.left;
      left = std::max(left, kOuterPad + half - at);
      right = std::max(right, kOuterPad + half - (frame.width - at));
    }
  }
  frame.x_shown = shown_limits(axes.x_limits, axes.x_log, frame.x, [&](double v) { return frame.data_x(v); });
  frame.y_shown = shown_limits(axes.y_limits, axes.y_log, frame.y, [&](double v) { return frame.data_y(v); });
  frame.colorbar_left = frame.right() + kColorbarGap;
  return frame;
}

Limits color_limits(const Axes& axes) {
  if (axes.color_limits) return *axes.color_limits;
  std::vector<double> values;
  for (const Line& image : axes.images) values.insert(values.end(), image.cdata.begin(), image.cdata.end());
  const std::optional<Limits> extent = data_extent(values);
  if (!extent) return {0, 1};
  if (extent->low == extent->high) return {extent->low - 0.5, extent->high + 0.5};
  return *extent;
}

AxisScale colorbar_scale(const Axes& axes) { return scale_within(color_limits(axes), 5); }

}  // namespace mexhost::graphics
