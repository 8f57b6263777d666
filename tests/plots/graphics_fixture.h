// What the graphics and curve-plot suites share: a fresh set of figures per
// test, and host errors caught as their messages.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "graphics_objects.h"

namespace mexhost::testing {

// Every test starts and ends with no figure open.
class FreshFigures : public ::testing::Test {
 protected:
  void SetUp() override { graphics::close_all_figures(); }
  void TearDown() override { graphics::close_all_figures(); }
};

// The message of the host error that work raised, if it raised one.
std::optional<std::string> raised(const std::function<void()>& work);

// The axes of figure 1, which must be open and have axes.
const graphics::Axes& first_axes();

}  // namespace mexhost::testing
