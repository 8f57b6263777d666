// Showing values as the host does: "name = value" on one line for a scalar
// or a text row, "name =" then aligned rows for a matrix, split into groups
// of columns that fit the terminal, one page at a time for more dimensions,
// the shape and class for an empty value. Integer and logical values name
// their class above the numbers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "mx.h"

namespace mexhost::lang {

struct DisplayFormat {
  bool long_digits = false;  // format long: 15 decimals for double, 7 for single; else 4
  std::size_t width = 80;    // the terminal's columns
};

std::string display(std::string_view name, const mxArray* a, const DisplayFormat& format);

// The value alone, as disp shows it: text without quotes, nothing for an
// empty value.
std::string disp_text(const mxArray* a, const DisplayFormat& format);

}  // namespace mexhost::lang
