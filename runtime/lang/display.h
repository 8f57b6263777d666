// Showing values as the host does: "name = value" on one line for a scalar
// or a text row, "name =" then aligned rows for a matrix, one page at a time
// for more dimensions, the shape and class for an empty value.
#pragma once

#include <string>
#include <string_view>

#include "mx.h"

namespace mexhost::lang {

std::string display(std::string_view name, const mxArray* a);

// The value alone, as disp shows it: text without quotes, nothing for an
// empty value.
std::string disp_text(const mxArray* a);

}  // namespace mexhost::lang
