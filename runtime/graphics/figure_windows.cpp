// Figures on an X display through Xlib and cairo's Xlib surface. Each figure
// is drawn as for its PNG, at one pixel per point, and the image is copied to
// its window, so that what the window shows is what export writes.
#include "figure_windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

#include "figure_drawing.h"
#include "graphics_objects.h"
#include "graphics_registry.h"

namespace mexhost::graphics {

namespace {

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Geometry&) const = default;
};

}  // namespace

// The X connection and the windows open on it. refresh adds and removes the entries of windows; an
// event that closes a figure leaves its window in the map until refresh compares the two.
struct FigureWindows::Display {
  ::Display* x = nullptr;
  Atom protocols = 0, delete_window = 0;
  struct Window {
    ::Window id = 0;
    cairo_surface_t* surface = nullptr;
    Geometry geometry;            // as last asked of the display
    std::uint64_t drawn = ~0ull;  // the figures' revision last drawn
    bool exposed = false;         // uncovered since
  };
  std::map<int, Window> windows;  // by figure number

  // Where the figure's window goes: its Position counts from the screen's
  // bottom left, the display's from its top left.
  Geometry geometry_of(const Figure& figure) const {
    // On a screen 1080 high, a figure with bottom 100 and height 420 goes to y = 1080 - 100 - 420
    // = 560. Sizes are cut to whole pixels, positions rounded.
    const int screen_height = DisplayHeight(x, DefaultScreen(x));
    const int width = static_cast<int>(figure.width), height = static_cast<int>(figure.height);
    return {static_cast<int>(std::lround(figure.left)),
            screen_height - static_cast<int>(std::lround(figure.bottom)) - height, width, height};
  }

  Window open(int number, const Figure& figure) {
    Window w;
    w.geometry = geometry_of(figure);
    const int screen = DefaultScreen(x);
    w.id = XCreateSimpleWindow(x, RootWindow(x, screen), w.geometry.x, w.geometry.y,
                               static_cast<unsigned>(w.geometry.width), static_cast<unsigned>(w.geometry.height), 0,
                               BlackPixel(x, screen), WhitePixel(x, screen));
    const std::string title = "Figure " + std::to_string(number);
    XStoreName(x, w.id, title.c_str());
    XSizeHints hints{};
    // These flags mark the place and size as chosen by the user; without them a window manager
    // commonly picks a place of its own.
    hints.flags = USPosition | USSize;
    hints.x = w.geometry.x;
    hints.y = w.geometry.y;
    hints.width = w.geometry.width;
    hints.height = w.geometry.height;
    XSetWMNormalHints(x, w.id, &hints);
    // Asks the window manager to send a message when the user closes the window, instead of
    // cutting the program's connection; take_events answers it.
    XSetWMProtocols(x, w.id, &delete_window, 1);
    // Selected before the window is mapped, so that its first Expose is not missed.
    XSelectInput(x, w.id, ExposureMask | StructureNotifyMask);
    XMapWindow(x, w.id);
    w.surface = cairo_xlib_surface_create(x, w.id, DefaultVisual(x, screen), w.geometry.width, w.geometry.height);
    return w;
  }

  void close(Window& w) {
    // The surface draws on the window, so it goes first, while the window still exists.
    cairo_surface_destroy(w.surface);
    XDestroyWindow(x, w.id);
  }

  void draw(Window& w, const Figure& figure) {
    cairo_surface_t* image = draw_raster(figure, 1.0);
    cairo_t* cr = cairo_create(w.surface);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    cairo_surface_flush(w.surface);
  }

  int figure_of(::Window id) const {
    for (const auto& [number, w] : windows)
      if (w.id == id) return number;
    // 0 is no figure's number, as these start at 1. It covers events of windows already dropped
    // from the map, such as the notice that one was destroyed.
    return 0;
  }

  void take_events() {
    while (XPending(x) > 0) {
      XEvent event;
      XNextEvent(x, &event);
      const int number = figure_of(event.xany.window);
      if (number == 0) continue;
      Window& w = windows.at(number);
      if (event.type == Expose) {
        w.exposed = true;
      } else if (event.type == ConfigureNotify) {
        // The user's resize becomes the figure's; one of ours changes nothing.
        const int width = event.xconfigure.width, height = event.xconfigure.height;
        if (width == w.geometry.width && height == w.geometry.height) continue;
        w.geometry.width = width;
        w.geometry.height = height;
        cairo_xlib_surface_set_size(w.surface, width, height);
        // The figure may be gone already: a close message taken earlier in this loop closes it,
        // while its window stays in the map until refresh removes it.
        Object object = find_object(number);
        if (Figure** figure = std::get_if<Figure*>(&object)) {
          (*figure)->width = width;
          (*figure)->height = height;
          mark_changed();
        }
      } else if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == delete_window) {
        close_figure(number);
      }
    }
  }
};

FigureWindows::FigureWindows(const char* display_name) : display_(std::make_unique<Display>()) {
  display_->x = XOpenDisplay(display_name);
  if (display_->x == nullptr) {
    // A null name means the display named by the environment, and XDisplayName(nullptr) gives the
    // name that was tried.
    const char* name = display_name != nullptr ? display_name : XDisplayName(nullptr);
    throw std::runtime_error(std::string("cannot open the display \"") + name + "\"");
  }
  display_->protocols = XInternAtom(display_->x, "WM_PROTOCOLS", False);
  figure_registry().windows = this;
  display_->delete_window = XInternAtom(display_->x, "WM_DELETE_WINDOW", False);
}

FigureWindows::~FigureWindows() {
  // Cleared only if the registry still points here, so that destroying this object does not unhook
  // another one made after it.
  if (figure_registry().windows == this) figure_registry().windows = nullptr;
  for (auto& [number, w] : display_->windows) display_->close(w);
  XCloseDisplay(display_->x);
}

void FigureWindows::refresh() {
  Display& d = *display_;
  // Events come first, so that a figure the user has closed or resized is seen as such by the
  // comparisons and the revision below.
  d.take_events();
  const auto& figures = open_figures();
  for (auto it = d.windows.begin(); it != d.windows.end();) {
    if (figures.contains(it->first)) {
      ++it;
      continue;
    }
    d.close(it->second);
    it = d.windows.erase(it);
  }
  const std::uint64_t revision = figures_revision();
  for (const auto& [number, figure] : figures) {
    auto found = d.windows.find(number);
    if (found == d.windows.end()) found = d.windows.emplace(number, d.open(number, figure)).first;
    Display::Window& w = found->second;
    const Geometry wanted = d.geometry_of(figure);
    if (!(wanted == w.geometry)) {
      XMoveResizeWindow(d.x, w.id, wanted.x, wanted.y, static_cast<unsigned>(wanted.width),
                        static_cast<unsigned>(wanted.height));
      // cairo does not learn of a window's new size by itself; without this it would go on drawing
      // within the old bounds.
      cairo_xlib_surface_set_size(w.surface, wanted.width, wanted.height);
      w.geometry = wanted;
    }
    // One revision covers all figures, so a change to one redraws every window. exposed covers a
    // window whose contents were lost though no figure changed.
    if (w.drawn != revision || w.exposed) {
      d.draw(w, figure);
      w.drawn = revision;
      w.exposed = false;
    }
  }
  XFlush(d.x);
}

}  // namespace mexhost::graphics
