// Showing values as the host does: "name = value" on one line for a scalar
// or a text row, "name =" then aligned rows for a matrix, split into groups
// of columns that fit the terminal, one page at a time for more dimensions,
// the shape and class for an empty value. Integer and logical values name
// their class above the numbers. The text goes out in pieces as it is made
// (display_output.h), with widths from a pass over the values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "display_output.h"
#include "mx.h"

namespace mexhost::lang {

struct DisplayFormat {
  bool long_digits = false;  // format long: 15 decimals for double, 7 for single; else 4
  std::size_t width = 80;    // the terminal's columns
};

void display(std::string_view name, const mxArray* a, const DisplayFormat& format, const TextSink& sink);

// The value alone, as disp shows it: text without quotes, nothing for an
// empty value.
void disp(const mxArray* a, const DisplayFormat& format, const TextSink& sink);
std::string disp_text(const mxArray* a, const DisplayFormat& format);  // for one scalar inside a larger display

}  // namespace mexhost::lang
