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

const graphics::Figure& first_figure() {
  const auto& figures = graphics::open_figures();
  auto it = figures.find(1);
  if (it == figures.end()) throw std::logic_error("figure 1 is not open");
  return it->second;
}

const graphics::Axes& first_axes() {
  const graphics::Figure& figure = first_figure();
  if (!figure.axes) throw std::logic_error("figure 1 has no axes");
  return *figure.axes;
}

}  // namespace mexhost::testing
