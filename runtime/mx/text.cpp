// Character arrays as UTF-8 text.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "array.h"
#include "call_context.h"
#include "checked.h"
#include "mx.h"
#include "mx_host.h"
#include "utf8.h"

extern "C" {

// Converts between UTF-8 text and character arrays of UTF-16 code units. Text coming in is
// measured first, so the array has its final size before the units are decoded into it. Text going
// out lands in the caller's buffer or a scratch block, with a closing zero. A buffer that is too
// small gets the whole characters that fit and a result of 1.
int mxGetString_730(const mxArray* a, char* buf, size_t buflen) {
  const mxArray* x = mexhost::checked(a, "mxGetString_730");
  if (buf == nullptr || buflen == 0) return 1;
  if (x->class_id != mxCHAR_CLASS) {
    buf[0] = '\0';
    return 1;
  }
  const auto* codes = static_cast<const mxChar*>(x->real);
  size_t used = 0;
  size_t i = 0;
  // Plain ASCII needs no encoding: copy it as long as it lasts.
  while (i < x->count && codes[i] < 0x80 && used + 1 < buflen) buf[used++] = static_cast<char>(codes[i++]);
  std::string one;
  while (i < x->count) {
    one.clear();
    size_t taken = mexhost::append_utf8_char(codes, x->count, i, one);
    // Counts the closing zero and cuts between characters, not inside one: with buflen of 4, "ab"
    // and a 3-byte character need 2 + 3 + 1 = 6, so the buffer ends as "ab". ASCII that filled the
    // buffer above ends here too.
    if (used + one.size() + 1 > buflen) {
      buf[used] = '\0';
      return 1;
    }
    std::memcpy(buf + used, one.data(), one.size());
    used += one.size();
    i += taken;
  }
  buf[used] = '\0';
  return 0;
}

namespace {

mxArray* char_row(std::string_view text) {
  // The width has to match what decode_utf8_into writes; an empty text gives a 1-by-0 array.
  const size_t dims[2] = {1, mexhost::utf16_length(text)};
  mxArray* a = mxCreateCharArray_730(2, dims);
  mexhost::decode_utf8_into(text, static_cast<mxChar*>(a->real));
  return a;
}

char* text_in_scratch(const mxArray* a, const char* function) {
  const mxArray* x = mexhost::checked(a, function);
  if (x->class_id != mxCHAR_CLASS) return nullptr;
  const std::string text = mexhost::utf8_from_codes(static_cast<const mxChar*>(x->real), x->count);
  auto* out = static_cast<char*>(mexhost::scratch_blocks().allocate(text.size() + 1, 1, function));
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace

mxArray* mxCreateString(const char* str) { return char_row(str == nullptr ? "" : str); }

mxArray* mxCreateStringFromNChars_730(const char* str, size_t n) {
  if (str == nullptr && n != 0) mexhost::raise("mxCreateStringFromNChars_730 was given no text.");
  return char_row({str, n});
}

mxArray* mxCreateCharMatrixFromStrings_730(size_t m, const char** str) {
  if (m != 0 && str == nullptr) mexhost::raise("mxCreateCharMatrixFromStrings_730 was given no strings.");
  std::vector<std::u16string> rows(m);
  size_t width = 0;
  for (size_t r = 0; r < m; ++r) {
    std::string_view text = str[r] == nullptr ? "" : str[r];
    rows[r].resize(mexhost::utf16_length(text));
    mexhost::decode_utf8_into(text, reinterpret_cast<mxChar*>(rows[r].data()));
    width = std::max(width, rows[r].size());
  }
  const size_t dims[2] = {m, width};
  mxArray* a = mxCreateCharArray_730(2, dims);
  auto* codes = static_cast<mxChar*>(a->real);
  // Storage runs down the columns, so neighbours in a row lie m apart, and short rows end in
  // spaces: "ab" and "c" are stored as a, c, b, space.
  for (size_t r = 0; r < m; ++r)
    for (size_t c = 0; c < width; ++c) codes[c * m + r] = c < rows[r].size() ? rows[r][c] : u' ';
  return a;
}

char* mxArrayToString(const mxArray* a) { return text_in_scratch(a, "mxArrayToString"); }

char* mxArrayToUTF8String(const mxArray* a) { return text_in_scratch(a, "mxArrayToUTF8String"); }

}  // extern "C"
