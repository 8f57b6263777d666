/*
 * Writes figures as PNG, SVG or PDF, one at a time through write_figure or all open ones through
 * write_figures, which exportfigures calls with its MEX arguments. Resolution and size are checked
 * before a file is begun. Each writer draws with the code of figure_drawing.h, checks cairo's
 * status and commits its file replacement last, so an error on the way skips the commit. Failures
 * travel as std::runtime_error up to exportfigures, which passes their text to raise.
 */
#include "figure_export.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "figure_drawing.h"
#include "file_replacement.h"
#include "graphics_host_functions.h"
#include "graphics_objects.h"
#include "graphics_values.h"
#include "svg_text.h"

namespace mexhost::graphics {

namespace {

// With ContextDeleter, lets unique_ptr release cairo's objects on every way out, exceptions
// included.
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

// A file cairo writes through its stream functions, into the file's
// replacement (file_replacement.h); the first failed write's error is kept,
// since cairo only says that one failed.
class CairoOutput {
 public:
  explicit CairoOutput(const std::filesystem::path& file) : file_(file), replacement_(file) {}

  // Cairo calls this from C code, which an exception must not cross, so the error is kept as text
  // and only a status goes back.
  static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<CairoOutput*>(closure);
    try {
      out->replacement_.write({reinterpret_cast<const char*>(data), length});
      return CAIRO_STATUS_SUCCESS;
    } catch (const std::runtime_error& error) {
      if (out->failure_.empty()) out->failure_ = error.what();
      return CAIRO_STATUS_WRITE_ERROR;
    }
  }

  // Throws the failed write's error, or cairo's own.
  void check(cairo_status_t status) const {
    // Comes first because the kept text says what went wrong, where cairo has only a general write
    // error.
    if (!failure_.empty()) throw std::runtime_error(failure_);
    // Qualified because this member hides the free function of the same name.
    mexhost::graphics::check(status, file_);
  }
  void commit() { replacement_.commit(); }

 private:
  std::filesystem::path file_;
  FileReplacement replacement_;
  std::string failure_;
};

// The resolution is per inch, and an inch has 72 points: 144 gives 2 pixels per point.
double pixels_per_point(const ExportOptions& options) { return options.resolution / 72; }

void write_png(const Figure& figure, const ExportOptions& options, const std::filesystem::path& file) {
  Surface surface(draw_raster(figure, pixels_per_point(options)));
  // Checked before the output is made, so a failed drawing never gets as far as the file.
  check(cairo_surface_status(surface.get()), file);
  CairoOutput out(file);
  out.check(cairo_surface_write_to_png_stream(surface.get(), CairoOutput::write, &out));
  out.commit();
}

// Cairo draws the shapes; the texts are added as text elements.
void write_svg(const Figure& figure, const std::filesystem::path& file) {
  std::string document;
  // Captures nothing, so it converts to the plain function pointer cairo wants; the string comes
  // in through closure.
  auto append = [](void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  std::vector<PlacedText> texts;
  {
    Surface surface(cairo_svg_surface_create_for_stream(append, &document, figure.width, figure.height));
    Context cr(cairo_create(surface.get()));
    // Scale 0 asks for vector drawing, and the texts are collected instead of drawn.
    draw_figure(cr.get(), figure, DrawTarget{0, &texts});
    check(cairo_status(cr.get()), file);
    cr.reset();
    cairo_surface_finish(surface.get());  // the document is complete only once finished
    check(cairo_surface_status(surface.get()), file);
  }
  // Must follow the block above: the markup is whole only after the surface is finished.
  append_to_svg(document, svg_text_elements(texts));
  FileReplacement out(file);
  out.write(document);
  out.commit();
}

void write_pdf(const Figure& figure, const std::filesystem::path& file) {
  // Declared before the surface, so that it outlives it: destroying an unfinished surface still
  // writes through out.
  CairoOutput out(file);
  {
    Surface surface(cairo_pdf_surface_create_for_stream(CairoOutput::write, &out, figure.width, figure.height));
    Context cr(cairo_create(surface.get()));
    // Without a list for the texts, cairo draws them into the PDF itself.
    draw_figure(cr.get(), figure, DrawTarget{});
    out.check(cairo_status(cr.get()));
    cr.reset();
    cairo_surface_finish(surface.get());
    // Finishing writes the rest of the document, so a failed write may show only now.
    out.check(cairo_surface_status(surface.get()));
  }
  out.commit();
}

void check_resolution(const ExportOptions& options) {
  // The negated form refuses NaN too.
  if (!(options.resolution >= kLeastResolution && options.resolution <= kMostResolution))
    throw std::runtime_error("The resolution must be from 1 to 2400 pixels per inch.");
}

void check_size(const Figure& figure, const ExportOptions& options) {
  // Measures the longer side in pixels: 600 points at 144 pixels per inch are 1200.
  if (std::lround(std::max(figure.width, figure.height) * pixels_per_point(options)) > kMostPixels)
    throw std::runtime_error("Figure " + std::to_string(static_cast<int>(figure.handle)) + " would be more than " +
                             std::to_string(kMostPixels) + " pixels across at that resolution.");
}

void check_options(const ExportOptions& options) {
  check_resolution(options);
  // Looks at all figures before the first is written, so one that is too large stops the export
  // with no file made.
  for (const auto& [number, figure] : open_figures()) check_size(figure, options);
}

}  // namespace

void write_figure(const Figure& figure, const std::filesystem::path& file, FigureFormat format,
                  const ExportOptions& options) {
  // Applies to every format, though only the PNG is drawn at this resolution.
  check_resolution(options);
  check_size(figure, options);
  switch (format) {
    case FigureFormat::png: return write_png(figure, options, file);
    case FigureFormat::svg: return write_svg(figure, file);
    case FigureFormat::pdf: return write_pdf(figure, file);
  }
}

std::vector<std::filesystem::path> write_figures(const std::filesystem::path& dir, const ExportOptions& options) {
  check_options(options);
  std::error_code error;
  // A folder that exists already is no error.
  std::filesystem::create_directories(dir, error);
  if (error) throw std::runtime_error("Cannot make the folder " + dir.string() + ": " + error.message() + ".");
  // Also false when the path cannot be examined.
  if (!std::filesystem::is_directory(dir, error))
    throw std::runtime_error("Cannot write figures into " + dir.string() + ": it is not a folder.");
  std::vector<std::filesystem::path> written;
  // Figure 2 gives figure2.png, figure2.svg and figure2.pdf. If a write throws, the files
  // committed before it stay, but the list is not returned.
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
  // The count comes first, since prhs[0] is read right after it.
  if (nrhs != 1 && nrhs != 3) raise("exportfigures takes a folder, then 'Resolution' and DPI.");
  const std::optional<std::string> folder = text_value(prhs[0]);
  // Relies on raise not returning, as folder is read below without another check.
  if (!folder) raise("Name the folder as text.");
  ExportOptions options;
  if (nrhs == 3) {
    // An argument that is not text gives an empty optional, which differs from the literal and is
    // refused as well.
    if (text_value(prhs[1]) != "Resolution") raise("exportfigures takes 'Resolution' as its only option.");
    if (!mxIsDouble(prhs[2]) || mxIsComplex(prhs[2]) || mxGetNumberOfElements(prhs[2]) != 1)
      raise("The resolution must be one number of pixels per inch.");
    // Its range is checked later, in write_figures.
    options.resolution = *mxGetPr(prhs[2]);
  }
  try {
    write_figures(*folder, options);
  } catch (const std::runtime_error& error) {
    raise(error.what());
  }
}

}  // namespace mexhost::graphics
