// Built-ins about the figures: exportfigures.
#include <exception>

#include "builtins.h"
#include "errors.h"
#include "figure_export.h"

namespace mexhost::lang {

namespace {

// exportfigures('DIR'), exportfigures('DIR', 'Resolution', DPI): every open
// figure N as DIR/figureN.png, .svg and .pdf.
std::vector<Value> exportfigures(Workspace&, std::span<const Value> args, int) {
  // Two arguments are refused as well as none: 'Resolution' without its number is an incomplete
  // pair.
  if (args.size() != 1 && args.size() != 3) throw RunError("exportfigures takes a folder, then 'Resolution' and DPI.");
  if (mxGetClassID(args[0].get()) != mxCHAR_CLASS) throw RunError("Name the folder as text.");
  // With a folder alone, the resolution stays at the default ExportOptions gives it.
  mexhost::graphics::ExportOptions options;
  if (args.size() == 3) {
    // The class is tested first, so text_of reads only characters; the match is exact, so
    // 'resolution' is refused.
    if (mxGetClassID(args[1].get()) != mxCHAR_CLASS || text_of(args[1].get()) != "Resolution")
      throw RunError("exportfigures takes 'Resolution' as its only option.");
    // These tests make the read below valid: one real double, so an empty array, a vector or an
    // int32 value stops here.
    if (!mxIsDouble(args[2].get()) || mxIsComplex(args[2].get()) || mxGetNumberOfElements(args[2].get()) != 1)
      throw RunError("The resolution must be one number of pixels per inch.");
    options.resolution = *mxGetPr(args[2].get());
  }
  // Failures of the export leave as RunError, the type that eval's fallback and cellfun's
  // 'ErrorHandler' catch.
  try {
    mexhost::graphics::write_figures(text_of(args[0].get()), options);
  } catch (const std::exception& error) {
    throw RunError(error.what());
  }
  return {};
}

constexpr BuiltinEntry kEntries[] = {
    {"exportfigures", exportfigures, 0,
     "exportfigures('DIR'), exportfigures('DIR', 'Resolution', DPI): every open figure N as DIR/figureN.png, .svg "
     "and .pdf"},
};

}  // namespace

std::span<const BuiltinEntry> figure_builtins() { return kEntries; }

}  // namespace mexhost::lang
