// drawnow and pause: the figures shown as they are now, in the windows that
// show them (none without a display: the figures live in memory only).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "figure_windows.h"
#include "graphics_host_functions.h"
#include "graphics_registry.h"
#include "mex_host.h"
#include "mx_host.h"

namespace mexhost::graphics {

namespace {

void refresh_windows() {
  if (FigureWindows* windows = figure_registry().windows) windows->refresh();
}

// The options drawnow takes, which change nothing here: the windows are
// brought up to date whatever is given.
constexpr const char* kDrawnowOptions[] = {"limitrate", "nocallbacks", "update", "expose"};

bool is_drawnow_option(const mxArray* a) {
  if (!mxIsChar(a)) return false;
  char text[16];
  if (mxGetString_730(a, text, sizeof text) != 0) return false;
  for (const char* option : kDrawnowOptions)
    if (std::string(option) == text) return true;
  return false;
}

// The windows are looked after this often while pause waits, as the prompt does.
constexpr auto kPauseStep = std::chrono::milliseconds(50);

}  // namespace

void drawnow(int /*nlhs*/, mxArray* /*plhs*/[], int nrhs, mxArray* prhs[]) {
  if (nrhs > 1 || (nrhs == 1 && !is_drawnow_option(prhs[0])))
    raise("drawnow takes no argument, or one of 'limitrate', 'nocallbacks', 'update', 'expose'.");
  refresh_windows();
}

void pause(int /*nlhs*/, mxArray* /*plhs*/[], int nrhs, mxArray* prhs[]) {
  if (nrhs != 1 || !mxIsDouble(prhs[0]) || mxIsComplex(prhs[0]) || mxIsSparse(prhs[0]) ||
      mxGetNumberOfElements(prhs[0]) != 1 || std::isnan(mxGetScalar(prhs[0])) || mxGetScalar(prhs[0]) < 0)
    raise("pause takes the time to wait, in seconds: a real number from 0 up (Inf waits for Ctrl-C).");
  const double seconds = mxGetScalar(prhs[0]);
  const auto start = std::chrono::steady_clock::now();
  const auto wait = std::chrono::duration<double>(std::isinf(seconds) ? 0.0 : seconds);
  refresh_windows();
  // Ctrl-C ends the wait early; the request stays for the caller's next safe point.
  while (!interrupt_requested()) {
    const auto left = wait - (std::chrono::steady_clock::now() - start);
    if (!std::isinf(seconds) && left <= decltype(left)::zero()) break;
    std::this_thread::sleep_for(std::isinf(seconds) ? kPauseStep
                                                    : std::min<std::chrono::duration<double>>(left, kPauseStep));
    refresh_windows();
  }
}

}  // namespace mexhost::graphics
