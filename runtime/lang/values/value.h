// Values of the language: host arrays, shared and never changed once made,
// so that "y = x" and passing x to a plug-in need no copy.
#pragma once

#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mx.h"
#include "mx_host.h"

namespace mexhost::lang {

using Value = std::shared_ptr<const mxArray>;
using Dims = std::vector<std::size_t>;
// Values by name: a workspace's variables, those an anonymous function captured.
using Variables = std::map<std::string, Value>;

Value share(ArrayPtr array);

// A new zero-filled array of any class; complex applies to numeric classes.
ArrayPtr make_array(mxClassID class_id, std::span<const std::size_t> dims, bool complex = false);

// A new array of model's class (and, for a struct, its fields), empty elements.
ArrayPtr make_like(const mxArray* model, std::span<const std::size_t> dims, bool complex = false);

Value double_scalar(double re, double im = 0);
Value logical_scalar(bool truth);
Value text_row(std::string_view utf8);
Value empty_double();  // []

mxLogical* logical_data(mxArray* a);  // the truth values of a logical array

bool is_integer_class(mxClassID c);
bool is_numeric_like(mxClassID c);  // numeric, logical or char: what converts to a number
bool is_scalar(const mxArray* a);
bool is_vector(const mxArray* a);  // 1-by-n or n-by-1

// NaN and infinity only ever come from double or single data, so they are
// tested as doubles; that also keeps the tests right where long double
// arithmetic is only emulated (as under valgrind).
inline bool is_nan_value(long double v) { return std::isnan(static_cast<double>(v)); }
inline bool is_inf_value(long double v) { return std::isinf(static_cast<double>(v)); }
inline bool is_finite_value(long double v) { return std::isfinite(static_cast<double>(v)); }

// Element i of a numeric, logical or char array as a wide value: long double
// holds every 64-bit integer exactly.
long double real_at(const mxArray* a, std::size_t i);
long double imag_at(const mxArray* a, std::size_t i);  // 0 for a real array
// Stores a value converted to a's class: integers round half away from zero
// and saturate (NaN gives 0), logical keeps whether it is non-zero, char
// takes the rounded code clamped to 16 bits.
void set_element(mxArray* a, std::size_t i, long double re, long double im = 0);

// Copies element from[i] into to[j] of the same class (cells and structs: a
// deep copy; a struct's fields by name, to having every one of from's).
void copy_element(const mxArray* from, std::size_t i, mxArray* to, std::size_t j);

// a itself, or a copy of a as class_id (complex kept where the class allows).
Value converted(const Value& a, mxClassID class_id);

// A copy without an imaginary part when every imaginary part is zero.
Value without_zero_imaginary(Value a);

// The real scalar a holds, for sizes and options; throws RunError otherwise.
double real_scalar_of(const mxArray* a, const std::string& what);

std::string text_of(const mxArray* a);  // a char array's characters as UTF-8, column-major

}  // namespace mexhost::lang
