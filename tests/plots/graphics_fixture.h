// What the graphics and curve-plot suites share: a fresh set of figures per
// test, and host errors caught as their messages.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "graphics_objects.h"
#include "mex_host.h"

namespace mexhost::testing {

// Every test starts and ends with the host as a new process has it: no
// figure open, no call open, the console on standard output.
class FreshFigures : public ::testing::Test {
 protected:
  void SetUp() override { reset_host_state(); }
  void TearDown() override { reset_host_state(); }
};

// The message of the host error that work raised, if it raised one.
std::optional<std::string> raised(const std::function<void()>& work);

// Figure 1, which must be open, and its first axes, which it must have.
const graphics::Figure& first_figure();
const graphics::Axes& first_axes();

}  // namespace mexhost::testing
