/*
 * Turns a PNG file into a plain list of colours and measures how strongly one colour was drawn on
 * a pixel. Cairo decodes the file, and read_png copies the pixels out before it releases the
 * surface, so a PngImage needs no clean-up. The lookups work on that copy, and coverage takes a
 * single pixel from it and undoes the blending with a white background.
 */
#include "png_image.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace mexhost::testing {

Rgb8 PngImage::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {255, 255, 255};
  return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

std::size_t PngImage::count_where(const std::function<bool(Rgb8)>& test) const {
  std::size_t count = 0;
  for (Rgb8 p : pixels) count += test(p) ? 1 : 0;
  return count;
}

PngImage read_png(const std::filesystem::path& file) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    // Cairo returns a surface object even when loading fails, and it has to be released too.
    cairo_surface_destroy(surface);
    throw std::runtime_error("cannot read " + file.string());
  }
  cairo_surface_flush(surface);
  PngImage image;
  image.width = cairo_image_surface_get_width(surface);
  image.height = cairo_image_surface_get_height(surface);
  // Rows may be padded, so the step between them comes from cairo and not from the width.
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < image.height; ++y) {
    // Opaque images come back as native-endian 0xXXRRGGBB words.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t p = row[x];
      image.pixels.push_back(
          {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p)});
    }
  }
  cairo_surface_destroy(surface);
  return image;
}

double coverage(Rgb8 pixel, graphics::Rgb color) {
  // Over white each channel is 1 - a * (1 - colour); estimate a from the
  // channels the colour darkens clearly, and ask them to agree.
  double sum = 0, low = 1e9, high = -1e9;
  int used = 0;
  const double channels[3][2] = {
      {pixel.red / 255.0, color.red}, {pixel.green / 255.0, color.green}, {pixel.blue / 255.0, color.blue}};
  for (const auto& [seen, drawn] : channels) {
    // Pure red leaves its red channel at 1 whatever the coverage, and the division below would be
    // by zero.
    if (1 - drawn < 0.25) continue;
    const double a = (1 - seen) / (1 - drawn);
    sum += a;
    low = std::min(low, a);
    high = std::max(high, a);
    ++used;
  }
  // A green pixel tested for red gives 0 from the green channel and 1 from the blue; the spread of
  // 1 means it is no blend of red.
  if (used == 0 || high - low > 0.2) return 0;
  return std::clamp(sum / used, 0.0, 1.0);
}

}  // namespace mexhost::testing
