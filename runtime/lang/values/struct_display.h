// Showing struct values: a single struct lists its fields and their values,
// a struct array its shape and field names.
#pragma once

#include <string_view>

#include "display_output.h"
#include "mx.h"

namespace mexhost::lang {

void struct_display(std::string_view name, const mxArray* s, DisplayOutput& out);  // "name =" and the fields
void struct_disp(const mxArray* s, DisplayOutput& out);                            // the fields alone

}  // namespace mexhost::lang
