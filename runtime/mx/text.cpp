// Character arrays as UTF-8 text.
#include <cstring>
#include <string>

#include "array.h"
#include "checked.h"
#include "mx.h"
#include "utf8.h"

extern "C" {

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

mxArray* mxCreateString(const char* str) {
  std::string_view text = str == nullptr ? "" : str;
  const size_t dims[2] = {1, mexhost::utf16_length(text)};
  mxArray* a = mxCreateCharArray_730(2, dims);
  mexhost::decode_utf8_into(text, static_cast<mxChar*>(a->real));
  return a;
}

}  // extern "C"
