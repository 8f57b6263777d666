#include "axis_scale.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace mexhost::graphics {

namespace {

constexpr const char* kMinusSign = "\xe2\x88\x92";  // U+2212

// The smallest round spacing that splits the limits into at most
// max_intervals intervals. In halves, as the range itself may overflow.
double round_spacing(double low, double high, int max_intervals) {
  const double least = (high / 2 - low / 2) / (max_intervals / 2.0);
  const double power = std::pow(10.0, std::floor(std::log10(least)));
  for (double factor : {1.0, 2.0, 5.0})
    if (factor * power >= least) return factor * power;
  return 10 * power;
}

// Distinct round ticks cannot be had when the spacing is lost in the values'
// precision, or the limits or spacing are not normal numbers.
bool round_ticks_possible(double low, double high, double spacing) {
  const double magnitude = std::max(std::abs(low), std::abs(high));
  return std::isnormal(spacing) && spacing > magnitude * 1e-12 && std::isfinite(spacing);
}

std::string with_minus_signs(const char* text) {
  std::string s;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '-') {
      s += kMinusSign;
    } else {
      s += *c;
    }
  }
  return s;
}

// The shortest labels, of up to 17 significant digits, that tell the values apart.
std::vector<std::string> distinct_labels(const std::vector<double>& values) {
  std::vector<std::string> labels;
  for (int digits = 3; digits <= 17; ++digits) {
    labels.clear();
    for (double v : values) {
      char text[64];
      std::snprintf(text, sizeof text, "%.*g", digits, v + 0.0);  // + 0.0 turns -0 into 0
      labels.push_back(text);
    }
    if (std::adjacent_find(labels.begin(), labels.end()) == labels.end()) break;
  }
  for (std::string& label : labels) label = with_minus_signs(label.c_str());
  return labels;
}

// The data's own ends as limits and ticks, for ranges round ticks cannot split.
AxisScale end_ticks(double low, double high) {
  AxisScale scale;
  scale.low = low;
  scale.high = high;
  scale.ticks = {low, high};
  scale.labels = distinct_labels(scale.ticks);
  return scale;
}

// Gives equal limits room on both sides.
Limits widened(double low, double high) {
  if (low == high) {
    const double room = low == 0 ? 1 : std::abs(low) / 10;
    return {std::max(low - room, -DBL_MAX), std::min(high + room, DBL_MAX)};
  }
  return {low, high};
}

// Ten raised to the whole power, with the exponent in superscript digits.
std::string power_label(double exponent) {
  static constexpr const char* kDigits[] = {"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                            "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
  const std::string digits = std::to_string(static_cast<long long>(std::abs(exponent)));
  std::string label = exponent < 0 ? "10\u207b" : "10";
  for (char d : digits) label += kDigits[d - '0'];
  return label;
}

// A spacing of whole powers that gives at most max_intervals intervals.
double power_spacing(double low, double high, int max_intervals) {
  return std::max(1.0, std::ceil((high - low) / max_intervals));
}

}  // namespace

AxisScale log_scale_for(std::span<const double> exponents, int max_intervals) {
  const Limits data = data_extent(exponents).value_or(Limits{0, 1});
  double low = std::floor(data.low), high = std::ceil(data.high);
  if (low == high) high = low + 1;
  const double spacing = power_spacing(low, high, max_intervals);
  low = std::floor(low / spacing) * spacing;
  high = std::ceil(high / spacing) * spacing;
  AxisScale scale;
  scale.low = low;
  scale.high = high;
  for (double k = low; k <= high; k += spacing) {
    scale.ticks.push_back(k);
    scale.labels.push_back(power_label(k));
  }
  return scale;
}

AxisScale log_scale_within(Limits exponents, int max_intervals) {
  const double spacing = power_spacing(exponents.low, exponents.high, max_intervals);
  AxisScale scale;
  scale.low = exponents.low;
  scale.high = exponents.high;
  for (double k = std::ceil(exponents.low / spacing - 1e-9) * spacing; k <= exponents.high + 1e-9; k += spacing) {
    scale.ticks.push_back(k);
    scale.labels.push_back(power_label(k));
  }
  if (scale.ticks.size() >= 2) return scale;
  // Too few powers to read the axis by: the limits themselves, as values.
  scale.ticks = {exponents.low, exponents.high};
  scale.labels = distinct_labels({std::pow(10.0, exponents.low), std::pow(10.0, exponents.high)});
  return scale;
}

std::string tick_label(double value, double spacing) {
  char text[64];
  const double exponent = std::floor(std::log10(spacing));
  if (exponent >= -6 && exponent <= 6) {
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(std::max(0.0, -exponent)), value + 0.0);
    std::string s = text;
    if (s.find('.') != std::string::npos) {
      s.erase(s.find_last_not_of('0') + 1);
      if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return with_minus_signs(s.c_str());
  }
  // Enough significant digits to show the spacing's place.
  const double largest = std::floor(std::log10(std::max(std::abs(value), spacing)));
  const int digits = static_cast<int>(std::clamp(largest - exponent + 1, 1.0, 17.0));
  std::snprintf(text, sizeof text, "%.*g", digits, std::abs(value) < spacing / 2 ? 0.0 : value);
  return with_minus_signs(text);
}

std::optional<Limits> data_extent(std::span<const double> values) {
  double low = INFINITY, high = -INFINITY;
  for (double v : values) {
    if (!std::isfinite(v)) continue;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  if (low > high) return std::nullopt;
  return Limits{low, high};
}

AxisScale scale_for(std::span<const double> values, int max_intervals) {
  const Limits data = data_extent(values).value_or(Limits{0, 1});
  const Limits extent = widened(data.low, data.high);
  const double spacing = round_spacing(extent.low, extent.high, max_intervals);
  if (!round_ticks_possible(extent.low, extent.high, spacing)) return end_ticks(extent.low, extent.high);
  // A value within a billionth of a spacing of a tick counts as on it.
  const double first = std::floor(extent.low / spacing + 1e-9), last = std::ceil(extent.high / spacing - 1e-9);
  if (!std::isfinite(first * spacing) || !std::isfinite(last * spacing))
    return scale_within(extent, max_intervals);  // rounded out, the limits would overflow
  AxisScale scale;
  for (double k = first; k <= last; ++k) {
    scale.ticks.push_back(k * spacing);
    scale.labels.push_back(tick_label(scale.ticks.back(), spacing));
  }
  // The outer ticks, or the data where it passes them by a rounding.
  scale.low = std::min(scale.ticks.front(), extent.low);
  scale.high = std::max(scale.ticks.back(), extent.high);
  return scale;
}

AxisScale scale_within(Limits limits, int max_intervals) {
  const double spacing = round_spacing(limits.low, limits.high, max_intervals);
  if (!round_ticks_possible(limits.low, limits.high, spacing)) return end_ticks(limits.low, limits.high);
  AxisScale scale;
  scale.low = limits.low;
  scale.high = limits.high;
  for (double k = std::ceil(limits.low / spacing - 1e-9), last = std::floor(limits.high / spacing + 1e-9); k <= last;
       ++k) {
    scale.ticks.push_back(k * spacing);
    scale.labels.push_back(tick_label(scale.ticks.back(), spacing));
  }
  if (scale.ticks.size() < 2) return end_ticks(limits.low, limits.high);  // too few to read the axis by
  return scale;
}

}  // namespace mexhost::graphics
