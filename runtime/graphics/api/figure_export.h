// Writing the open figures to files.
#pragma once

#include <filesystem>
#include <vector>

#include "mx_host.h"

namespace mexhost::graphics {

struct ExportOptions {
  // Pixels per inch of the PNG; at 72 it has one pixel per point, the size
  // a figure shows on the screen.
  double resolution = 72;
};

inline constexpr double kLeastResolution = 1, kMostResolution = 2400;
inline constexpr int kMostPixels = 32767;  // along either side of a PNG

// Writes every open figure N as DIR/figureN.png, .svg and .pdf, creating DIR
// when needed; returns the files written. The SVG and the PDF are the
// figure's size in points and keep their text as text. Each file is
// replaced whole or not at all (file_replacement.h). Throws
// std::runtime_error when a file cannot be written or the resolution is
// outside kLeastResolution to kMostResolution or would make a PNG larger
// than kMostPixels, before writing anything.
MEXHOST_API std::vector<std::filesystem::path> write_figures(const std::filesystem::path& dir,
                                                             const ExportOptions& options = {});

}  // namespace mexhost::graphics
