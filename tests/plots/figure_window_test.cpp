// Figures in windows, under an Xvfb display the test starts itself: the
// prompt of a real mexhost in a terminal shows trigcurves' figure in a
// window that looks as the exported PNG does, and closing the figure closes
// it; a window closed or resized by the user closes or resizes its figure.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "figure_export.h"
#include "figure_windows.h"
#include "graphics_fixture.h"
#include "plugin_call.h"
#include "png_image.h"

// Last: Xlib defines short names as macros (None, Bool, Status).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace mexhost::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Waits up to ten seconds for the condition, doing step between looks.
bool eventually(
    const std::function<bool()>& condition, const std::function<void()>& step = [] {}) {
  for (auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;) {
    step();
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// An Xvfb server on a free display, for the test's life.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      dup2(quiet, 2);
      const std::string fd = std::to_string(ready[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    // Xvfb writes the display's number once it accepts connections.
    pollfd p{ready[0], POLLIN, 0};
    std::string number;
    char c = 0;
    while (poll(&p, 1, 10000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const std::string& name() const { return name_; }  // empty when Xvfb did not start

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// The test's own connection to the display, to look at the windows there.
class Viewer {
 public:
  explicit Viewer(const std::string& display) : x_(XOpenDisplay(display.c_str())) {
    // A window the host closes between our listing it and reading its name
    // is an error of the request, not of the test: Xlib's default handler
    // would end the test process. Each look simply finds it gone.
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  }
  ~Viewer() {
    if (x_ != nullptr) XCloseDisplay(x_);
  }
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;
  ::Display* x() const { return x_; }

  // The mapped top-level window with the title, if there is one.
  std::optional<Window> window_titled(const std::string& title) const {
    XSync(x_, False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::optional<Window> found;
    if (XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count) == 0) return found;
    for (unsigned k = 0; k < count && !found; ++k) {
      char* name = nullptr;
      XWindowAttributes attributes;
      if (XFetchName(x_, children[k], &name) != 0 && name != nullptr) {
        if (title == name && XGetWindowAttributes(x_, children[k], &attributes) != 0 &&
            attributes.map_state == IsViewable)
          found = children[k];
        XFree(name);
      }
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  // The share of the window's pixels within a few levels of the image's.
  double share_matching(Window window, const PngImage& png) const {
    XWindowAttributes attributes;
    XGetWindowAttributes(x_, window, &attributes);
    if (attributes.width != png.width || attributes.height != png.height) return 0;
    XImage* image = XGetImage(x_, window, 0, 0, static_cast<unsigned>(png.width), static_cast<unsigned>(png.height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    std::size_t same = 0;
    for (int y = 0; y < png.height; ++y)
      for (int x = 0; x < png.width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        const Rgb8 expected = png.at(x, y);
        const int red = static_cast<int>((pixel >> 16) & 0xff), green = static_cast<int>((pixel >> 8) & 0xff),
                  blue = static_cast<int>(pixel & 0xff);
        same += std::abs(red - expected.red) <= 8 && std::abs(green - expected.green) <= 8 &&
                std::abs(blue - expected.blue) <= 8;
      }
    XDestroyImage(image);
    return static_cast<double>(same) / (static_cast<double>(png.width) * png.height);
  }

 private:
  ::Display* x_;
};

// mexhost at its prompt in a terminal of its own, on the display.
class Prompt {
 public:
  Prompt(const std::string& display) {
    pid_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      setenv("DISPLAY", display.c_str(), 1);
      unsetenv("MEXHOST_PATH");
      execl(MEXHOST_PROGRAM, MEXHOST_PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Prompt() {
    if (pid_ <= 0) return;
    type("exit\n");
    // It ends at once; if not, it is stopped.
    for (int k = 0; k < 250 && waitpid(pid_, nullptr, WNOHANG) == 0; ++k) {
      drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(terminal_);
  }
  Prompt(const Prompt&) = delete;
  Prompt& operator=(const Prompt&) = delete;

  void type(const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = write(terminal_, text.data() + done, text.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
  // Reads what the prompt printed so far, so that it never blocks on a full terminal.
  const std::string& drain() {
    pollfd p{terminal_, POLLIN, 0};
    char buffer[4096];
    while (poll(&p, 1, 0) == 1) {
      const ssize_t n = read(terminal_, buffer, sizeof buffer);
      if (n <= 0) break;
      seen_.append(buffer, static_cast<std::size_t>(n));
    }
    return seen_;
  }

 private:
  pid_t pid_ = -1;
  int terminal_ = -1;
  std::string seen_;
};

class FigureWindow : public FreshFigures {
 protected:
  void SetUp() override {
    FreshFigures::SetUp();
    if (display.name().empty()) GTEST_SKIP() << "Xvfb cannot start (is the xvfb package installed?)";
    folder = fs::path(::testing::TempDir()) /
             ("figure_window_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
              std::to_string(::getpid()));
    fs::remove_all(folder);
  }
  void TearDown() override {
    fs::remove_all(folder);
    FreshFigures::TearDown();
  }
  VirtualDisplay display;
  fs::path folder;
};

TEST_F(FigureWindow, ThePromptShowsTrigcurvesInAWindowLikeItsPngAndClosesItWithTheFigure) {
  Viewer viewer(display.name());
  ASSERT_NE(viewer.x(), nullptr);
  Prompt prompt(display.name());
  prompt.type("trigcurves(); exportfigures('" + folder.string() + "')\n");
  std::optional<Window> window;
  ASSERT_TRUE(
      eventually([&] { return (window = viewer.window_titled("Figure 1")).has_value(); }, [&] { prompt.drain(); }))
      << prompt.drain();
  ASSERT_TRUE(eventually([&] { return fs::exists(folder / "figure1.png"); }, [&] { prompt.drain(); }));
  const PngImage png = read_png(folder / "figure1.png");
  double share = 0;
  EXPECT_TRUE(
      eventually([&] { return (share = viewer.share_matching(*window, png)) > 0.999; }, [&] { prompt.drain(); }))
      << "the window shows " << share << " of the PNG's pixels";

  prompt.type("close all\n");
  EXPECT_TRUE(eventually([&] { return !viewer.window_titled("Figure 1"); }, [&] { prompt.drain(); })) << prompt.drain();
}

TEST_F(FigureWindow, AWindowClosedOrResizedByTheUserClosesOrResizesItsFigure) {
  Viewer viewer(display.name());
  ASSERT_NE(viewer.x(), nullptr);
  graphics::FigureWindows windows(display.name().c_str());
  graphics::replace_current_lines({0, 1}, {{0, 1}});
  graphics::new_figure();
  std::optional<Window> first, second;
  ASSERT_TRUE(eventually(
      [&] { return (first = viewer.window_titled("Figure 1")) && (second = viewer.window_titled("Figure 2")); },
      [&] { windows.refresh(); }));

  XResizeWindow(viewer.x(), *first, 300, 200);
  XFlush(viewer.x());
  EXPECT_TRUE(eventually([&] { return first_figure().width == 300 && first_figure().height == 200; },
                         [&] { windows.refresh(); }));

  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = *second;
  close.xclient.message_type = XInternAtom(viewer.x(), "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(viewer.x(), "WM_DELETE_WINDOW", False));
  XSendEvent(viewer.x(), *second, False, NoEventMask, &close);
  XFlush(viewer.x());
  EXPECT_TRUE(eventually([&] { return !graphics::open_figures().contains(2); }, [&] { windows.refresh(); }));
  EXPECT_TRUE(eventually([&] { return !viewer.window_titled("Figure 2"); }, [&] { windows.refresh(); }));
  EXPECT_TRUE(viewer.window_titled("Figure 1")) << "the other figure's window stays";
}

}  // namespace
}  // namespace mexhost::testing
