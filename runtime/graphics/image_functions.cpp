// The host functions that show a matrix as an image: imagesc, which colours
// its cells through the colormap, and colorbar, which shows the map.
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

// The centres of the first and last cells along one side: given as a pair
// (or a vector, whose ends count), else 1 and n.
Limits cell_centres(const mxArray* given, std::size_t n, const char* side) {
  if (given == nullptr) return {1, static_cast<double>(n)};
  const std::optional<std::vector<double>> v = real_values(given);
  if (!v || v->empty() || !std::isfinite(v->front()) || !std::isfinite(v->back()))
    raise(std::string("imagesc takes the ") + side + " cells' centres as finite real doubles.");
  return {v->front(), v->size() == 1 ? v->front() : v->back()};
}

}  // namespace

void imagesc(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  check_counts("imagesc", nrhs, 1, 4);
  // imagesc(C), imagesc(C, clim), imagesc(x, y, C), imagesc(x, y, C, clim).
  const bool placed = nrhs >= 3;
  const mxArray* c = prhs[placed ? 2 : 0];
  const mxArray* clim = nrhs == 2 ? prhs[1] : nrhs == 4 ? prhs[3] : nullptr;
  const std::optional<std::vector<double>> values = real_values(c);
  if (!values || mxGetNumberOfDimensions_730(c) != 2 || values->empty())
    raise("imagesc takes a real double matrix that is not empty.");
  std::optional<Limits> color_limits;
  if (clim != nullptr) {
    const std::optional<std::vector<double>> v = real_values(clim);
    if (!v || !are_limits(*v))
      raise("imagesc takes the colour limits as two finite numbers, the first below the second.");
    color_limits = Limits{(*v)[0], (*v)[1]};
  }
  const std::size_t rows = mxGetM(c), columns = mxGetN(c);
  const Limits x = cell_centres(placed ? prhs[0] : nullptr, columns, "columns'");
  const Limits y = cell_centres(placed ? prhs[1] : nullptr, rows, "rows'");
  Line image;
  image.type = "image";
  image.style = "none";
  image.cdata = *values;
  image.cdata_rows = rows;
  image.x = {x.low, x.high};
  image.y = {y.low, y.high};
  const double half_x = columns > 1 ? (x.high - x.low) / (2.0 * (columns - 1)) : 0.5;
  const double half_y = rows > 1 ? (y.high - y.low) / (2.0 * (rows - 1)) : 0.5;
  Limits x_extent{std::min(x.low - half_x, x.high + half_x), std::max(x.low - half_x, x.high + half_x)};
  Limits y_extent{std::min(y.low - half_y, y.high + half_y), std::max(y.low - half_y, y.high + half_y)};
  if (!are_limits({x_extent.low, x_extent.high}) || !are_limits({y_extent.low, y_extent.high}))
    raise("imagesc: the cells' centres must span a finite range.");
  mxArray* result = number_array(0);
  *mxGetPr(result) = add_image(std::move(image), x_extent, y_extent);
  if (color_limits) current_axes().color_limits = color_limits;
  plhs[0] = result;
}

void colorbar(int /*nlhs*/, mxArray* /*plhs*/[], int nrhs, mxArray* prhs[]) {
  check_counts("colorbar", nrhs, 0, 1);
  bool on = true;
  if (nrhs == 1) {
    const std::optional<std::string> word = text_value(prhs[0]);
    if (word != "off" && word != "on") raise("colorbar takes 'on' or 'off'.");
    on = word == "on";
  }
  current_axes().colorbar = on;
  mark_changed();
}

}  // namespace mexhost::graphics
