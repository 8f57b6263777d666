// The host function findobj: the objects whose properties have given values.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "graphics_host_functions.h"
#include "graphics_objects.h"
#include "graphics_properties.h"
#include "graphics_values.h"
#include "mx_host.h"

namespace mexhost::graphics {

namespace {

// The handle and those of every object under it, each before its children.
void gather(const Object& object, std::vector<double>& handles) {
  // Lines, texts and images have no children, so their handles are added directly. A figure whose
  // axes hold two lines and a text gives figure, axes, line, line, text.
  if (auto* figure = std::get_if<Figure*>(&object)) {
    handles.push_back((*figure)->handle);
    for (Axes& axes : (*figure)->axes) gather(&axes, handles);
  } else if (auto* axes = std::get_if<Axes*>(&object)) {
    handles.push_back((*axes)->handle);
    for (Line& line : (*axes)->lines) handles.push_back(line.handle);
    for (Line& text : (*axes)->texts) handles.push_back(text.handle);
    for (Line& image : (*axes)->images) handles.push_back(image.handle);
  } else if (auto* line = std::get_if<Line*>(&object)) {
    handles.push_back((*line)->handle);
  }
}

// Compares byte by byte, and texts of different lengths differ.
bool same_text(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char p, char q) {
    return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(q));
  });
}

// Whether a property's value is the one asked: the same text in any letter
// case, or the same numbers.
bool matches(const mxArray* value, const mxArray* wanted) {
  // The wanted value decides the kind of comparison, so text asked of a numeric property is simply
  // no match.
  if (mxIsChar(wanted)) {
    const std::optional<std::string> a = text_value(value), b = text_value(wanted);
    return a && b && same_text(*a, *b);
  }
  // Only the elements are compared, exactly and in column order: a row [1 2] matches a column [1;
  // 2], and NaN matches nothing.
  const std::optional<std::vector<double>> a = real_values(value), b = real_values(wanted);
  return a && b && *a == *b;
}

// An object without the property fails the test instead of raising, which lets one search cover
// objects of different types. With no pairs wanted, every object passes.
bool has_values(double handle, const std::vector<std::pair<std::string, const mxArray*>>& wanted) {
  for (const auto& [name, value] : wanted) {
    mxArray* actual = get_property(handle, name);
    if (actual == nullptr) return false;
    const bool same = matches(actual, value);
    // get_property made this array for the caller, so it is freed before either return.
    mxDestroyArray(actual);
    if (!same) return false;
  }
  return true;
}

}  // namespace

// Works in two steps: gather every candidate handle, then drop those that fail a wanted pair.
void findobj(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  int k = 0;
  std::vector<double> handles;
  // A first argument that is not text holds the roots. An empty double array there means no roots
  // and so an empty result, not a search of all figures.
  if (nrhs > 0 && !mxIsChar(prhs[0])) {
    const std::optional<std::vector<double>> roots = real_values(prhs[0]);
    if (!roots) raise("findobj takes the handles to search from, real doubles, first.");
    for (double root : *roots) gather(find_object(root), handles);
    k = 1;
  } else {
    // Object holds pointers to non-const objects, hence the cast; gather only reads the handles.
    for (const auto& [number, figure] : open_figures()) gather(const_cast<Figure*>(&figure), handles);
  }
  if ((nrhs - k) % 2 != 0) raise("findobj takes property names each followed by its value.");
  std::vector<std::pair<std::string, const mxArray*>> wanted;
  for (; k < nrhs; k += 2) {
    const std::optional<std::string> name = text_value(prhs[k]);
    if (!name) raise("findobj: argument " + std::to_string(k + 1) + " must be a property name, as text.");
    // The value is borrowed from prhs, which must outlive the filtering below.
    wanted.emplace_back(*name, prhs[k + 1]);
  }
  // The remaining handles keep their order, parents before children; if none remain the result is
  // 0-by-1.
  std::erase_if(handles, [&](double h) { return !has_values(h, wanted); });
  plhs[0] = column_array(handles);
}

}  // namespace mexhost::graphics
