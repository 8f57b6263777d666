#include "graphics_fixture.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <stdexcept>

#include "mx_host.h"

namespace mexhost::testing {

namespace {

// Cairo and fontconfig keep what they resolve for a font until the process
// ends; a test program that draws hands it back at the end, as the mexhost
// program does, so that memory checkers see a clean process.
class FontCachesReleasedAtEnd : public ::testing::Environment {
 public:
  void TearDown() override {
    cairo_debug_reset_static_data();
    FcFini();
  }
};

[[maybe_unused]] ::testing::Environment* const kFontCaches =
    ::testing::AddGlobalTestEnvironment(new FontCachesReleasedAtEnd);

}  // namespace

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
  if (figure.axes.empty()) throw std::logic_error("figure 1 has no axes");
  return figure.axes.front();
}

}  // namespace mexhost::testing
