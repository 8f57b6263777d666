// Texts as their 16-bit character codes, for the functions that work on
// characters (positions count codes, as indexing does).
#pragma once

#include <algorithm>
#include <string>

#include "errors.h"
#include "value.h"

namespace mexhost::lang {

// The codes of a char row (or an empty char array); throws naming what it should be.
inline std::u16string codes_of(const mxArray* a, const std::string& what) {
  if (mxGetClassID(a) != mxCHAR_CLASS || (mxGetM(a) > 1 && mxGetNumberOfElements(a) != 0) ||
      mxGetNumberOfDimensions_730(a) > 2)
    throw RunError(what + " must be a row of text.");
  const mxChar* codes = mxGetChars(a);
  return std::u16string(codes, codes + mxGetNumberOfElements(a));
}

// A 1-by-n char row of the codes (1-by-0 when there are none).
inline Value code_row(const std::u16string& codes) {
  const std::size_t dims[2] = {1, codes.size()};
  ArrayPtr out = make_array(mxCHAR_CLASS, dims);
  std::copy(codes.begin(), codes.end(), mxGetChars(out.get()));
  return share(std::move(out));
}

// Whether a is a cell whose every element is a char row.
inline bool is_text_cell(const mxArray* a) {
  if (mxGetClassID(a) != mxCELL_CLASS) return false;
  for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i) {
    const mxArray* e = mxGetCell_730(a, i);
    if (e == nullptr || mxGetClassID(e) != mxCHAR_CLASS || (mxGetM(e) > 1 && mxGetNumberOfElements(e) != 0))
      return false;
  }
  return true;
}

inline bool is_space_code(char16_t c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0 || c == 0xa0; }

}  // namespace mexhost::lang
