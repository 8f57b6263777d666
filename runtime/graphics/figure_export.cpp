#include "figure_export.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "figure_drawing.h"
#include "graphics_host_functions.h"
#include "graphics_objects.h"
#include "graphics_values.h"
#include "svg_text.h"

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

double pixels_per_point(const ExportOptions& options) { return options.resolution / 72; }

void write_png(const Figure& figure, const ExportOptions& options, const std::filesystem::path& file) {
  Surface surface(draw_raster(figure, pixels_per_point(options)));
  check(cairo_surface_status(surface.get()), file);
  check(cairo_surface_write_to_png(surface.get(), file.c_str()), file);
}

// Cairo draws the shapes; the texts are added as text elements.
void write_svg(const Figure& figure, const std::filesystem::path& file) {
  std::string document;
  auto append = [](void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  std::vector<PlacedText> texts;
  {
    Surface surface(cairo_svg_surface_create_for_stream(append, &document, figure.width, figure.height));
    Context cr(cairo_create(surface.get()));
    draw_figure(cr.get(), figure, DrawTarget{0, &texts});
    check(cairo_status(cr.get()), file);
    cr.reset();
    cairo_surface_finish(surface.get());  // the document is complete only once finished
    check(cairo_surface_status(surface.get()), file);
  }
  append_to_svg(document, svg_text_elements(texts));
  std::ofstream out(file, std::ios::binary);
  out << document;
  out.close();
  if (!out) throw std::runtime_error("Cannot write " + file.string() + ".");
}

void write_pdf(const Figure& figure, const std::filesystem::path& file) {
  Surface surface(cairo_pdf_surface_create(file.c_str(), figure.width, figure.height));
  Context cr(cairo_create(surface.get()));
  draw_figure(cr.get(), figure, DrawTarget{});
  check(cairo_status(cr.get()), file);
  cr.reset();
  cairo_surface_finish(surface.get());
  check(cairo_surface_status(surface.get()), file);
}

void check_options(const ExportOptions& options) {
  if (!(options.resolution >= kLeastResolution && options.resolution <= kMostResolution))
    throw std::runtime_error("The resolution must be from 1 to 2400 pixels per inch.");
  for (const auto& [number, figure] : open_figures())
    if (std::lround(std::max(figure.width, figure.height) * pixels_per_point(options)) > kMostPixels)
      throw std::runtime_error("Figure " + std::to_string(number) + " would be more than " +
                               std::to_string(kMostPixels) + " pixels across at that resolution.");
}

}  // namespace

std::vector<std::filesystem::path> write_figures(const std::filesystem::path& dir, const ExportOptions& options) {
  check_options(options);
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) throw std::runtime_error("Cannot make the folder " + dir.string() + ": " + error.message() + ".");
  if (!std::filesystem::is_directory(dir, error))
    throw std::runtime_error("Cannot write figures into " + dir.string() + ": it is not a folder.");
  std::vector<std::filesystem::path> written;
  for (const auto& [number, figure] : open_figures()) {
    const std::string stem = "figure" + std::to_string(number);
    written.push_back(dir / (stem + ".png"));
    write_png(figure, options, written.back());
    written.push_back(dir / (stem + ".svg"));
    write_svg(figure, written.back());
    written.push_back(dir / (stem + ".pdf"));
    write_pdf(figure, written.back());
  }
  return written;
}

void exportfigures(int /*nlhs*/, mxArray* /*plhs*/[], int nrhs, mxArray* prhs[]) {
  if (nrhs != 1 && nrhs != 3) raise("exportfigures takes a folder, then 'Resolution' and DPI.");
  const std::optional<std::string> folder = text_value(prhs[0]);
  if (!folder) raise("Name the folder as text.");
  ExportOptions options;
  if (nrhs == 3) {
    if (text_value(prhs[1]) != "Resolution") raise("exportfigures takes 'Resolution' as its only option.");
    if (!mxIsDouble(prhs[2]) || mxIsComplex(prhs[2]) || mxGetNumberOfElements(prhs[2]) != 1)
      raise("The resolution must be one number of pixels per inch.");
    options.resolution = *mxGetPr(prhs[2]);
  }
  try {
    write_figures(*folder, options);
  } catch (const std::runtime_error& error) {
    raise(error.what());
  }
}

}  // namespace mexhost::graphics
