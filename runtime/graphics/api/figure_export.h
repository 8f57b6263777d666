// Writing the open figures to files.
#pragma once

#include <filesystem>
#include <vector>

#include "graphics_objects.h"
#include "mx_host.h"

namespace mexhost::graphics {

struct ExportOptions {
  // Pixels per inch of the PNG; at 72 it has one pixel per point, the size
  // a figure shows on the screen.
  double resolution = 72;
};

inline constexpr double kLeastResolution = 1, kMostResolution = 2400;
// The resolution of a figure saved by print or saveas without one: twice the
// screen's, so that the text reads sharp.
inline constexpr double kSavedResolution = 150;
inline constexpr int kMostPixels = 32767;  // along either side of a PNG

// Writes every open figure N as DIR/figureN.png, .svg and .pdf, creating DIR
// when needed; returns the files written. The SVG and the PDF are the
// figure's size in points and keep their text as text. Each file is
// replaced whole or not at all (file_replacement.h). Throws
// std::runtime_error when a file cannot be written or the resolution is
// outside kLeastResolution to kMostResolution or would make a PNG larger
// than kMostPixels, before writing anything.
enum class FigureFormat { png, svg, pdf };

// Writes one figure to file in the format, replacing it whole or not at all;
// throws std::runtime_error as write_figures does.
MEXHOST_API void write_figure(const Figure& figure, const std::filesystem::path& file, FigureFormat format,
                              const ExportOptions& options = {});

MEXHOST_API std::vector<std::filesystem::path> write_figures(const std::filesystem::path& dir,
                                                             const ExportOptions& options = {});

}  // namespace mexhost::graphics
