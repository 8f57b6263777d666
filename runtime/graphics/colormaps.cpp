// The named colormaps, and the host functions colormap, gray, hsv, jet and hot.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "graphics_host_functions.h"
#include "graphics_objects.h"
#include "graphics_registry.h"
#include "graphics_values.h"
#include "mx_host.h"

namespace mexhost::graphics {

namespace {

// Also the length of the map reported for a figure that holds none of its own.
constexpr std::size_t kDefaultColors = 64;

double unit(double v) { return std::clamp(v, 0.0, 1.0); }

// Dark blue through blue, teal and green to yellow: lightness grows evenly
// along it, so that it reads in grey too.
Rgb default_color(double t) {
  static constexpr std::array<Rgb, 5> anchors{
      {{0.18, 0.08, 0.42}, {0.15, 0.38, 0.74}, {0.08, 0.62, 0.62}, {0.50, 0.80, 0.30}, {0.99, 0.91, 0.15}}};
  // The five anchors bound four equal stretches. For t = 0.6, at is 2.4, so k is 2, f is 0.4 and
  // red is 0.08 + 0.4 * 0.42 = 0.248.
  const double at = t * (anchors.size() - 1);
  // At t = 1, at is 4 and would make b read past the last anchor; held to 3, k gives f = 1 and so
  // the last anchor itself.
  const std::size_t k = std::min(static_cast<std::size_t>(at), anchors.size() - 2);
  const double f = at - static_cast<double>(k);
  const Rgb &a = anchors[k], &b = anchors[k + 1];
  return {a.red + f * (b.red - a.red), a.green + f * (b.green - a.green), a.blue + f * (b.blue - a.blue)};
}

// The hue t of the way round the colour wheel, at full saturation and value.
Rgb hue(double t) {
  // Each channel is a clamped ramp over h from 0 to 6. At t = 1/3, h is 2 and the colour is (0, 1,
  // 0); t = 0 and t = 1 both give (1, 0, 0), which is why this map wraps.
  const double h = 6 * t;
  return {unit(std::abs(h - 3) - 1), unit(2 - std::abs(h - 2)), unit(2 - std::abs(h - 4))};
}

struct NamedMap {
  const char* name;
  Rgb (*color)(double t);  // t from 0 (the lowest value) to 1
  bool wraps;              // t runs to (n - 1) / n, as the first colour would follow the last
};

constexpr NamedMap kColormaps[] = {
    {"default", default_color, false},
    {"gray",
     [](double t) {
       return Rgb{t, t, t};
     },
     false},
    {"hsv", hue, true},
    {"jet",
     [](double t) {
       // Three equal humps a quarter apart: t = 0 gives (0, 0, 0.5), t = 0.5 gives (0.5, 1, 0.5)
       // and t = 1 gives (0.5, 0, 0).
       return Rgb{unit(1.5 - std::abs(4 * t - 3)), unit(1.5 - std::abs(4 * t - 2)), unit(1.5 - std::abs(4 * t - 1))};
     },
     false},
    {"hot",
     [](double t) {
       // Red is full from t = 1/3, green from 2/3 and blue at 1, so the map runs from black
       // through red and yellow to white.
       return Rgb{unit(3 * t), unit(3 * t - 1), unit(3 * t - 2)};
     },
     false},
};

// An n-by-3 matrix stored by columns: with two colours, the reds are at 0 and 1, the greens at 2
// and 3, the blues at 4 and 5.
mxArray* map_array(const std::vector<Rgb>& map) {
  mxArray* a = mxCreateDoubleMatrix_730(map.size(), 3, mxREAL);
  double* data = mxGetPr(a);
  for (std::size_t k = 0; k < map.size(); ++k) {
    data[k] = map[k].red;
    data[k + map.size()] = map[k].green;
    data[k + 2 * map.size()] = map[k].blue;
  }
  return a;
}

// The map of a name, or of an n-by-3 matrix of values from 0 to 1.
std::vector<Rgb> map_or_raise(const mxArray* value) {
  if (const std::optional<std::string> name = text_value(value)) {
    std::string lower = *name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<Rgb> map = named_colormap(lower, kDefaultColors);
    // An empty map can only mean an unknown name here, as the count asked for is not 0.
    if (map.empty()) raise("colormap knows 'default', 'gray', 'hsv', 'jet' and 'hot', not '" + *name + "'.");
    return map;
  }
  const std::optional<std::vector<double>> v = real_values(value);
  // NaN fails both comparisons of the range test, so it is refused too.
  if (!v || mxGetNumberOfDimensions_730(value) != 2 || mxGetN(value) != 3 || mxGetM(value) == 0 ||
      !std::all_of(v->begin(), v->end(), [](double c) { return c >= 0 && c <= 1; }))
    raise("colormap takes a map's name, or an n-by-3 matrix of red, green and blue from 0 to 1.");
  const std::size_t n = mxGetM(value);
  std::vector<Rgb> map;
  for (std::size_t k = 0; k < n; ++k) map.push_back({(*v)[k], (*v)[k + n], (*v)[k + 2 * n]});
  return map;
}

void give_named(const char* name, int nrhs, mxArray* prhs[], mxArray* plhs[]) {
  check_counts(name, nrhs, 0, 1);
  std::size_t n = kDefaultColors;
  if (nrhs == 1) {
    const std::optional<std::vector<double>> v = real_values(prhs[0]);
    // The range is tested in negated form, which refuses NaN, and before the cast below, which
    // needs a value that fits.
    if (!v || v->size() != 1 || !((*v)[0] >= 0 && (*v)[0] <= 1e6) || std::floor((*v)[0]) != (*v)[0])
      raise(std::string(name) + " takes the number of colours, a whole number from 0 up.");
    n = static_cast<std::size_t>((*v)[0]);
  }
  plhs[0] = map_array(named_colormap(name, n));
}

}  // namespace

std::vector<Rgb> named_colormap(std::string_view name, std::size_t n) {
  for (const NamedMap& m : kColormaps) {
    if (name != m.name) continue;
    std::vector<Rgb> map;
    // With n = 4, a wrapping map takes t = 0, 0.25, 0.5, 0.75 and the others 0, 1/3, 2/3, 1.
    // Subtracting as a double keeps n = 0 from wrapping round; n = 1 makes steps 0, and the test
    // below then avoids 0 / 0.
    const double steps = m.wraps ? static_cast<double>(n) : static_cast<double>(n) - 1;
    for (std::size_t k = 0; k < n; ++k) map.push_back(m.color(steps > 0 ? static_cast<double>(k) / steps : 0));
    return map;
  }
  // An unknown name gives the same empty result as n = 0, so callers that must tell them apart ask
  // for at least one colour.
  return {};
}

void colormap(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  check_counts("colormap", nrhs, 0, 1);
  if (nrhs == 1) {
    // Checked in full before the figure is touched, so a refused argument leaves its map as it
    // was.
    std::vector<Rgb> map = map_or_raise(prhs[0]);
    current_figure().colormap = std::move(map);
    mark_changed();
    // Setting a map returns it only when an output is asked for; a call without arguments always
    // returns the current one.
    if (nlhs == 0) return;
  }
  const Figure& figure = current_figure();
  plhs[0] = map_array(figure.colormap.empty() ? named_colormap("default", kDefaultColors) : figure.colormap);
}

void gray(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) { give_named("gray", nrhs, prhs, plhs); }
void hsv(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) { give_named("hsv", nrhs, prhs, plhs); }
void jet(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) { give_named("jet", nrhs, prhs, plhs); }
void hot(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) { give_named("hot", nrhs, prhs, plhs); }

}  // namespace mexhost::graphics
