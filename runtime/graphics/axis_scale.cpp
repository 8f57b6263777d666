#include "axis_scale.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace mexhost::graphics {

namespace {

// The round spacing no wider than a quarter of the range.
double round_spacing(double low, double high) {
  const double quarter = high / 4 - low / 4;  // halves first: the difference may overflow
  const double power = std::pow(10.0, std::floor(std::log10(quarter)));
  for (double factor : {5.0, 2.0})
    if (factor * power <= quarter) return factor * power;
  return power;
}

std::string label(double value, double spacing) {
  char text[64];
  const double exponent = std::floor(std::log10(spacing));
  if (!(exponent >= -6 && exponent <= 6)) {
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
  }
  std::snprintf(text, sizeof text, "%.*f", static_cast<int>(std::max(0.0, -exponent)), value + 0.0);  // + 0.0 turns -0 into 0
  std::string s = text;
  if (s.find('.') != std::string::npos) {
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
  }
  return s == "-0" ? "0" : s;
}

}  // namespace

AxisScale scale_for(std::span<const double> values) {
  double low = INFINITY, high = -INFINITY;
  for (double v : values) {
    if (!std::isfinite(v)) continue;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  if (low > high) {
    low = 0;
    high = 1;
  } else if (low == high) {
    const double room = low == 0 ? 1 : std::abs(low) / 10;
    low = std::max(low - room, -DBL_MAX);
    high = std::min(high + room, DBL_MAX);
  }
  const double spacing = round_spacing(low, high);
  const double first = std::floor(low / spacing), last = std::ceil(high / spacing);
  AxisScale scale;
  // Ranges at the edge of double precision or of the double range: ticks at
  // the data's own ends.
  if (!(last - first >= 1 && last - first <= 20) || !std::isfinite(first * spacing) ||
      !std::isfinite(last * spacing)) {
    scale.ticks = {low, high};
    scale.labels = {label(low, high - low), label(high, high - low)};
  } else {
    for (int i = 0; i <= static_cast<int>(last - first); ++i) {
      scale.ticks.push_back((first + i) * spacing);
      scale.labels.push_back(label(scale.ticks.back(), spacing));
    }
  }
  scale.low = scale.ticks.front();
  scale.high = scale.ticks.back();
  return scale;
}

}  // namespace mexhost::graphics
