#include "figure_export.h"

namespace mexhost::graphics {

// No figure can be open until the plot function lands.
std::vector<std::filesystem::path> write_figures(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  return {};
}

}  // namespace mexhost::graphics
