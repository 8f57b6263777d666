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
  std::string one;
  for (size_t i = 0; i < x->count;) {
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
  std::vector<mxChar> codes = mexhost::codes_from_utf8(str == nullptr ? "" : str);
  const size_t dims[2] = {1, codes.size()};
  mxArray* a = mxCreateCharArray_730(2, dims);
  if (!codes.empty()) std::memcpy(a->real, codes.data(), codes.size() * sizeof(mxChar));
  return a;
}

}  // extern "C"
