#include "graphics_fixture.h"

#include <stdexcept>

#include "mx_host.h"

namespace mexhost::testing {

std::optional<std::string> raised(const std::function<void()>& work) {
  try {
    work();
  } catch (const CallError& error) {
    return error.message();
  }
  return std::nullopt;
}

const graphics::Axes& first_axes() {
  const auto& figures = graphics::open_figures();
  auto it = figures.find(1);
  if (it == figures.end() || !it->second.axes) throw std::logic_error("figure 1 with axes is not open");
  return *it->second.axes;
}

}  // namespace mexhost::testing
