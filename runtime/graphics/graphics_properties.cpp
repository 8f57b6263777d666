#include "graphics_properties.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "mx_host.h"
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

// The value's real doubles; raises unless it is a real double array.
std::vector<double> real_values(const mxArray* value, const std::string& what) {
  if (value == nullptr || !mxIsDouble(value) || mxIsComplex(value)) raise(what);
  const double* data = mxGetPr(value);
  return std::vector<double>(data, data + mxGetNumberOfElements(value));
}

Line& line_of(const Object& object) { return *std::get<Line*>(object); }

mxArray* get_type(const Object& object) { return mxCreateString(type_of(object)); }

mxArray* get_children(const Object& object) {
  std::vector<double> handles;
  if (auto* figure = std::get_if<Figure*>(&object)) {
    if ((*figure)->axes) handles.push_back((*figure)->axes->handle);
  } else {
    for (const Line& line : std::get<Axes*>(object)->lines) handles.push_back(line.handle);
  }
  return column(handles);
}

mxArray* get_parent(const Object& object) {
  if (auto* axes = std::get_if<Axes*>(&object)) return number((*axes)->parent);
  return number(line_of(object).parent);
}

mxArray* get_line_width(const Object& object) { return number(line_of(object).width); }

void set_line_width(const Object& object, const mxArray* value) {
  const std::string refusal = "\"LineWidth\" must be one positive finite number.";
  std::vector<double> v = real_values(value, refusal);
  if (v.size() != 1 || !std::isfinite(v[0]) || v[0] <= 0) raise(refusal);
  line_of(object).width = v[0];
}

mxArray* get_color(const Object& object) {
  const Rgb& c = line_of(object).color;
  return row({c.red, c.green, c.blue});
}

void set_color(const Object& object, const mxArray* value) {
  const std::string refusal = "\"Color\" must be three numbers from 0 to 1: red, green and blue.";
  std::vector<double> v = real_values(value, refusal);
  if (v.size() != 3 || std::any_of(v.begin(), v.end(), [](double c) { return !(c >= 0 && c <= 1); }))
    raise(refusal);
  line_of(object).color = Rgb{v[0], v[1], v[2]};
}

// A real double vector, for the data properties.
std::vector<double> data_vector(const mxArray* value, const char* name) {
  const std::string refusal = "\"" + std::string(name) + "\" must be a real double vector.";
  if (value == nullptr || mxGetNumberOfDimensions_730(value) != 2 || (mxGetM(value) > 1 && mxGetN(value) > 1))
    raise(refusal);
  return real_values(value, refusal);
}

mxArray* get_x_data(const Object& object) { return row(line_of(object).x); }
void set_x_data(const Object& object, const mxArray* value) { line_of(object).x = data_vector(value, "XData"); }
mxArray* get_y_data(const Object& object) { return row(line_of(object).y); }
void set_y_data(const Object& object, const mxArray* value) { line_of(object).y = data_vector(value, "YData"); }

enum Kinds : unsigned { kFigure = 1, kAxes = 2, kLine = 4, kAny = kFigure | kAxes | kLine };

unsigned kind_of(const Object& object) {
  if (std::holds_alternative<Figure*>(object)) return kFigure;
  return std::holds_alternative<Axes*>(object) ? kAxes : kLine;
}

struct Property {
  const char* name;
  unsigned kinds;  // the objects that have it
  mxArray* (*get)(const Object&);
  void (*set)(const Object&, const mxArray*);  // null when read-only; raises on a value it cannot take
};

// Every graphics property, by the objects that have it.
constexpr Property kProperties[] = {
    {"Type", kAny, get_type, nullptr},
    {"Children", kFigure | kAxes, get_children, nullptr},
    {"Parent", kAxes | kLine, get_parent, nullptr},
    {"LineWidth", kLine, get_line_width, set_line_width},
    {"Color", kLine, get_color, set_color},
    {"XData", kLine, get_x_data, set_x_data},
    {"YData", kLine, get_y_data, set_y_data},
};

// The object's property of that name in any letter case; null when it has none.
const Property* property_of(const Object& object, std::string_view name) {
  for (const Property& p : kProperties)
    if ((p.kinds & kind_of(object)) != 0 && same_name(name, p.name)) return &p;
  return nullptr;
}

}  // namespace

mxArray* get_property(double handle, std::string_view name) {
  Object object = find_object(handle);
  if (std::holds_alternative<std::monostate>(object)) return nullptr;
  const Property* property = property_of(object, name);
  return property == nullptr ? nullptr : property->get(object);
}

void set_property(double handle, std::string_view name, const mxArray* value) {
  Object object = find_object(handle);
  if (std::holds_alternative<std::monostate>(object))
    raise("There is no graphics object with handle " + handle_text(handle) + ".");
  const Property* property = property_of(object, name);
  if (property != nullptr && property->set != nullptr) return property->set(object, value);
  const std::string quoted = "\"" + std::string(name) + "\"";
  if (property != nullptr) raise("The property " + quoted + " of " + a_type(object) + " is read-only.");
  std::string refusal = a_type(object) + " has no property " + quoted + ".";
  refusal[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(refusal[0])));
  raise(refusal);
}

}  // namespace mexhost::graphics
