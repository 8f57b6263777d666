// Reading and making the arrays that graphics properties and host functions
// take and give: text, numbers, on and off.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mx.h"

namespace mexhost::graphics {

// The text of a char row (or an empty char array) as UTF-8; none for any
// other array.
std::optional<std::string> text_value(const mxArray* value);
mxArray* text_array(const std::string& text);  // a 1-by-n char row

// The real doubles of a real double array; none for any other array.
std::optional<std::vector<double>> real_values(const mxArray* value);

mxArray* number_array(double value);
mxArray* row_array(const std::vector<double>& values);
mxArray* column_array(const std::vector<double>& values);

// "on" or "off" in any letter case as true or false, or a logical or real
// double scalar; none for anything else.
std::optional<bool> switch_value(const mxArray* value);
mxArray* switch_array(bool on);  // 'on' or 'off'

// Increasing finite limits: two real doubles, the first below the second.
bool are_limits(const std::vector<double>& values);

// Raises unless a host function called name may take nrhs arguments
// (least_args to most_args, which is kAnyCount when there is no limit). Its
// callers refuse too many results first, by its entry's outputs.
inline constexpr int kAnyCount = 1 << 30;
void check_counts(const char* name, int nrhs, int least_args, int most_args);

}  // namespace mexhost::graphics
