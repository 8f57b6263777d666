// The host functions that save one figure to a file: print and saveas.
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "figure_export.h"
#include "graphics_host_functions.h"
#include "graphics_objects.h"
#include "graphics_values.h"
#include "mx_host.h"

namespace mexhost::graphics {

namespace {

struct FormatName {
  const char* name;  // as print's -dNAME, saveas's third argument and a file's extension
  FigureFormat format;
};

// Both lookups below walk this table, so a new format needs a row here; the messages in print and
// saveas spell the names out and have to be changed with it.
constexpr FormatName kFormats[] = {{"png", FigureFormat::png}, {"svg", FigureFormat::svg}, {"pdf", FigureFormat::pdf}};

// The match is exact, so 'PNG' names no format here; format_of_file lowers an extension first, and
// plot.PNG is still found.
std::optional<FigureFormat> format_named(const std::string& name) {
  for (const FormatName& f : kFormats)
    if (name == f.name) return f.format;
  return std::nullopt;
}

std::string extension_of(FigureFormat format) {
  for (const FormatName& f : kFormats)
    if (f.format == format) return std::string(".") + f.name;
  return {};
}

// The format a file's extension names, if any.
std::optional<FigureFormat> format_of_file(const std::string& file) {
  std::string extension = std::filesystem::path(file).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // extension() includes the dot, so .svg is looked up as svg. The empty case is tested first
  // because substr(1) on an empty string throws.
  return extension.empty() ? std::nullopt : format_named(extension.substr(1));
}

// The figure an object's handle belongs to: a figure, or the figure of an
// axes or of a line.
const Figure& figure_of_handle(double handle, const char* function) {
  // Each round climbs one level through the parent's handle, and three are enough for the deepest
  // case: a line gives its axes, the axes give their figure, and the third round finds that
  // figure. A handle that gives none of these kinds leaves the loop for the raise below.
  for (int step = 0; step < 3; ++step) {
    const Object object = find_object(handle);
    if (const Figure* const* figure = std::get_if<Figure*>(&object)) return **figure;
    if (const Axes* const* axes = std::get_if<Axes*>(&object)) {
      handle = (*axes)->parent;
    } else if (const Line* const* line = std::get_if<Line*>(&object)) {
      handle = (*line)->parent;
    } else {
      break;
    }
  }
  raise(std::string(function) + " takes the handle of an open figure or of an object in one.");
}

// Turns a std::runtime_error from the writing into raise, which is how the host functions here
// report a failure; other exceptions pass through.
void save(const Figure& figure, const std::string& file, FigureFormat format, const ExportOptions& options) {
  try {
    write_figure(figure, file, format, options);
  } catch (const std::runtime_error& error) {
    raise(error.what());
  }
}

}  // namespace

void print(int /*nlhs*/, mxArray* /*plhs*/[], int nrhs, mxArray* prhs[]) {
  check_counts("print", nrhs, 1, 4);
  const Figure* figure = nullptr;
  std::optional<std::string> file;
  std::optional<FigureFormat> format;
  ExportOptions options{kSavedResolution};
  // Options and the file name may come in any order; only a handle has a fixed place. A later -d
  // or -r replaces an earlier one, while a second file name is refused.
  for (int k = 0; k < nrhs; ++k) {
    const std::optional<std::string> text = text_value(prhs[k]);
    if (!text) {
      std::optional<std::vector<double>> handle = real_values(prhs[k]);
      if (k != 0 || !handle || handle->size() != 1) raise("print takes a figure's handle only as its first argument.");
      figure = &figure_of_handle((*handle)[0], "print");
    } else if (text->starts_with("-d")) {
      format = format_named(text->substr(2));
      if (!format) raise("print writes -dpng, -dsvg or -dpdf, not " + *text + ".");
    } else if (text->starts_with("-r")) {
      char* end = nullptr;
      const std::string digits = text->substr(2);
      options.resolution = std::strtod(digits.c_str(), &end);
      // strtod stops at the first character it cannot use, so -r300x leaves end on the x and is
      // refused. A bare -r needs the empty test, as end then already points at the terminator.
      if (digits.empty() || *end != '\0') raise("print takes the resolution as -rDPI, such as -r300.");
    } else if (text->starts_with("-")) {
      raise("print takes -dFORMAT, -rDPI and a file name, not " + *text + ".");
    } else {
      if (file) raise("print takes one file name.");
      file = *text;
    }
  }
  if (!file) raise("print needs the name of the file to write.");
  // An explicit -d wins over the extension. Without one, plot.svg gives SVG, and a name with no
  // extension or an unknown one gives PNG.
  if (!format) format = format_of_file(*file).value_or(FigureFormat::png);
  // A name without an extension gets the format's, as a name with another one keeps its own.
  if (std::filesystem::path(*file).extension().empty()) *file += extension_of(*format);
  save(figure != nullptr ? *figure : current_figure(), *file, *format, options);
}

void saveas(int /*nlhs*/, mxArray* /*plhs*/[], int nrhs, mxArray* prhs[]) {
  check_counts("saveas", nrhs, 2, 3);
  std::optional<std::vector<double>> handle = real_values(prhs[0]);
  if (!handle || handle->size() != 1) raise("saveas takes a figure's handle first.");
  const Figure& figure = figure_of_handle((*handle)[0], "saveas");
  std::optional<std::string> file = text_value(prhs[1]);
  if (!file || file->empty()) raise("saveas takes the name of the file to write, as text.");
  std::optional<FigureFormat> format;
  if (nrhs == 3) {
    const std::optional<std::string> name = text_value(prhs[2]);
    format = name ? format_named(*name) : std::nullopt;
    if (!format) raise("saveas writes 'png', 'svg' or 'pdf'.");
    if (std::filesystem::path(*file).extension().empty()) *file += extension_of(*format);
  } else {
    // Unlike print, saveas does not fall back to PNG: a file called plot with no third argument is
    // refused.
    format = format_of_file(*file);
    if (!format) raise("saveas: name the format, or end the file's name in .png, .svg or .pdf.");
  }
  save(figure, *file, *format, ExportOptions{kSavedResolution});
}

}  // namespace mexhost::graphics
