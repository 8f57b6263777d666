// Writing the open figures to files.
#pragma once

#include <filesystem>
#include <vector>

#include "mx_host.h"

namespace mexhost::graphics {

// Writes every open figure N as DIR/figureN.png and DIR/figureN.svg, creating
// DIR when needed; returns the files written. Throws std::runtime_error when a
// file cannot be written.
MEXHOST_API std::vector<std::filesystem::path> write_figures(const std::filesystem::path& dir);

}  // namespace mexhost::graphics
