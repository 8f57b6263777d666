// Showing struct values: a single struct lists its fields and their values,
// a struct array its shape and field names.
#pragma once

#include <string>
#include <string_view>

#include "mx.h"

namespace mexhost::lang {

std::string struct_display(std::string_view name, const mxArray* s);  // "name =" and the fields
std::string struct_disp_text(const mxArray* s);                       // the fields alone

}  // namespace mexhost::lang
