#include "graphics_properties.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "call_error.h"
#include "graphics_objects.h"

namespace mexhost::graphics {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char p, char q) {
    return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(q));
  });
}

std::string handle_text(double handle) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", handle);
  return text;
}

mxArray* doubles(size_t rows, size_t columns, const double* values) {
  mxArray* a = mxCreateDoubleMatrix_730(rows, columns, mxREAL);
  std::copy(values, values + rows * columns, mxGetPr(a));
  return a;
}

mxArray* number(double value) { return doubles(1, 1, &value); }
mxArray* row(const std::vector<double>& values) { return doubles(1, values.size(), values.data()); }
mxArray* column(const std::vector<double>& values) { return doubles(values.size(), 1, values.data()); }

const char* type_of(const Object& object) {
  if (std::holds_alternative<Figure*>(object)) return "figure";
  if (std::holds_alternative<Axes*>(object)) return "axes";
  return "line";
}

std::string a_type(const Object& object) {
  return std::holds_alternative<Axes*>(object) ? "an axes" : std::string("a ") + type_of(object);
}

std::vector<double> children_of(const Object& object) {
  std::vector<double> handles;
  if (auto* figure = std::get_if<Figure*>(&object)) {
    if ((*figure)->axes) handles.push_back((*figure)->axes->handle);
  } else if (auto* axes = std::get_if<Axes*>(&object)) {
    for (const Line& line : (*axes)->lines) handles.push_back(line.handle);
  }
  return handles;
}

mxArray* line_property(const Line& line, std::string_view name) {
  if (same_name(name, "LineWidth")) return number(line.width);
  if (same_name(name, "Color")) return row({line.color.red, line.color.green, line.color.blue});
  if (same_name(name, "XData")) return row(line.x);
  if (same_name(name, "YData")) return row(line.y);
  if (same_name(name, "Parent")) return number(line.parent);
  return nullptr;
}

// The value's real doubles; raises unless it is a real double array.
std::vector<double> real_values(const mxArray* value, const std::string& what) {
  if (value == nullptr || !mxIsDouble(value) || mxIsComplex(value)) raise(what);
  const double* data = mxGetPr(value);
  return std::vector<double>(data, data + mxGetNumberOfElements(value));
}

bool is_line_setting(std::string_view name) {
  return same_name(name, "LineWidth") || same_name(name, "Color") || same_name(name, "XData") ||
         same_name(name, "YData");
}

bool has_property(const Object& object, std::string_view name) {
  if (same_name(name, "Type")) return true;
  if (std::holds_alternative<Line*>(object)) return is_line_setting(name) || same_name(name, "Parent");
  return same_name(name, "Children") || (std::holds_alternative<Axes*>(object) && same_name(name, "Parent"));
}

// Sets one of the line's settable properties.
void set_line_property(Line& line, std::string_view name, const mxArray* value) {
  if (same_name(name, "LineWidth")) {
    const std::string refusal = "\"LineWidth\" must be one positive finite number.";
    std::vector<double> v = real_values(value, refusal);
    if (v.size() != 1 || !std::isfinite(v[0]) || v[0] <= 0) raise(refusal);
    line.width = v[0];
  } else if (same_name(name, "Color")) {
    const std::string refusal = "\"Color\" must be three numbers from 0 to 1: red, green and blue.";
    std::vector<double> v = real_values(value, refusal);
    if (v.size() != 3 || std::any_of(v.begin(), v.end(), [](double c) { return !(c >= 0 && c <= 1); }))
      raise(refusal);
    line.color = Rgb{v[0], v[1], v[2]};
  } else {
    const bool x = same_name(name, "XData");
    const std::string refusal = std::string(x ? "\"XData\"" : "\"YData\"") + " must be a real double vector.";
    if (value == nullptr || mxGetNumberOfDimensions_730(value) != 2 || (mxGetM(value) > 1 && mxGetN(value) > 1))
      raise(refusal);
    (x ? line.x : line.y) = real_values(value, refusal);
  }
}

}  // namespace

mxArray* get_property(double handle, std::string_view name) {
  Object object = find_object(handle);
  if (std::holds_alternative<std::monostate>(object) || !has_property(object, name)) return nullptr;
  if (same_name(name, "Type")) return mxCreateString(type_of(object));
  if (same_name(name, "Children")) return column(children_of(object));
  if (auto* line = std::get_if<Line*>(&object)) return line_property(**line, name);
  return number(std::get<Axes*>(object)->parent);  // an axes' "Parent"
}

void set_property(double handle, std::string_view name, const mxArray* value) {
  Object object = find_object(handle);
  if (std::holds_alternative<std::monostate>(object))
    raise("There is no graphics object with handle " + handle_text(handle) + ".");
  auto* line = std::get_if<Line*>(&object);
  if (line && is_line_setting(name)) return set_line_property(**line, name, value);
  const std::string property = "\"" + std::string(name) + "\"";
  if (has_property(object, name)) raise("The property " + property + " of " + a_type(object) + " is read-only.");
  std::string refusal = a_type(object) + " has no property " + property + ".";
  refusal[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(refusal[0])));
  raise(refusal);
}

}  // namespace mexhost::graphics
