#include "struct_display.h"

#include <algorithm>

#include "display.h"
#include "function_handles.h"
#include "mx_host.h"
#include "value.h"

namespace mexhost::lang {

namespace {

// One field's value on one line: a scalar or a text row itself, else its shape and class.
std::string summary(const mxArray* v) {
  if (v == nullptr) return "[]";
  if (const FunctionHandle* h = function_handle_of(v)) return handle_text(*h);
  const mxClassID c = mxGetClassID(v);
  if (c == mxCHAR_CLASS && mxGetM(v) == 1 && mxGetNumberOfDimensions_730(v) == 2) return "'" + text_of(v) + "'";
  if (c != mxCELL_CLASS && c != mxSTRUCT_CLASS && is_scalar(v)) {
    std::string text = disp_text(v, DisplayFormat{});
    text.erase(0, text.find_first_not_of(' '));
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  if (mxGetNumberOfElements(v) == 0 && c == mxDOUBLE_CLASS) return "[]";
  return "[" + shape_text(v) + " " + class_name_of(v) + "]";
}

}  // namespace

void struct_disp(const mxArray* s, DisplayOutput& out) {
  const int fields = mxGetNumberOfFields(s);
  std::size_t width = 0;
  for (int f = 0; f < fields; ++f) width = std::max(width, std::string_view(mxGetFieldNameByNumber(s, f)).size());
  if (mxGetNumberOfElements(s) != 1) {
    out << "  " + shape_text(s) + " struct array " + (fields == 0 ? "with no fields.\n" : "with fields:\n");
    for (int f = 0; f < fields; ++f) out << "    " + std::string(mxGetFieldNameByNumber(s, f)) + "\n";
    return;
  }
  if (fields == 0) {
    out << "  struct with no fields.\n";
    return;
  }
  for (int f = 0; f < fields; ++f) {
    const std::string field = mxGetFieldNameByNumber(s, f);
    out << "    " + std::string(width - field.size(), ' ') + field + ": " + summary(mxGetFieldByNumber_730(s, 0, f)) +
               "\n";
  }
}

void struct_display(std::string_view name, const mxArray* s, DisplayOutput& out) {
  out << std::string(name) + " =\n";
  if (mxGetNumberOfElements(s) == 1 && mxGetNumberOfFields(s) != 0) out << "  struct with fields:\n";
  struct_disp(s, out);
}

}  // namespace mexhost::lang
