#include "figure_export.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "figure_drawing.h"
#include "plot_frame.h"

namespace mexhost::graphics {

namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

void check(cairo_status_t status, const std::filesystem::path& file) {
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("Cannot write " + file.string() + ": " + cairo_status_to_string(status) + ".");
}

void draw_onto(cairo_surface_t* surface, const Figure& figure, bool raster, const std::filesystem::path& file) {
  Context cr(cairo_create(surface));
  draw_figure(cr.get(), figure, raster);
  check(cairo_status(cr.get()), file);
}

void write_png(const Figure& figure, const std::filesystem::path& file) {
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(kFigureWidth),
                                             static_cast<int>(kFigureHeight)));
  draw_onto(surface.get(), figure, true, file);
  check(cairo_surface_write_to_png(surface.get(), file.c_str()), file);
}

void write_svg(const Figure& figure, const std::filesystem::path& file) {
  Surface surface(cairo_svg_surface_create(file.c_str(), kFigureWidth, kFigureHeight));
  draw_onto(surface.get(), figure, false, file);
  cairo_surface_finish(surface.get());  // the file is complete only once finished
  check(cairo_surface_status(surface.get()), file);
}

}  // namespace

std::vector<std::filesystem::path> write_figures(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  std::vector<std::filesystem::path> written;
  for (const auto& [number, figure] : open_figures()) {
    const std::string stem = "figure" + std::to_string(number);
    written.push_back(dir / (stem + ".png"));
    write_png(figure, written.back());
    written.push_back(dir / (stem + ".svg"));
    write_svg(figure, written.back());
  }
  return written;
}

}  // namespace mexhost::graphics
