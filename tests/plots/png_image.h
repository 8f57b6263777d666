// Reading a PNG back as pixels, to check what a figure shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "graphics_objects.h"

namespace mexhost::testing {

struct Rgb8 {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb8&) const = default;
};

struct PngImage {
  int width = 0, height = 0;
  std::vector<Rgb8> pixels;  // row by row from the top left

  Rgb8 at(int x, int y) const;  // white outside the image
  std::size_t count_where(const std::function<bool(Rgb8)>& test) const;
};

// Throws std::runtime_error when the file is not a readable PNG.
PngImage read_png(const std::filesystem::path& file);

// How much of the pixel the colour covers when drawn over white, from 0 to 1;
// 0 when the pixel is not a blend of that colour and white.
double coverage(Rgb8 pixel, graphics::Rgb color);

}  // namespace mexhost::testing
