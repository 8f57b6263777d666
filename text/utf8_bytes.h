// UTF-8 bytes of 16-bit character codes, for the text modules' exact paths.
// A surrogate pair is one four-byte character; any other code, a lone
// surrogate included, is encoded on its own, as the host renders it.
#pragma once

#include <stddef.h>

#include "mx.h"

// Writes the UTF-8 of codes[i] (and codes[i + 1] when they form a pair) to
// out, which has room for 4 bytes; returns the byte count and advances i.
inline size_t utf8_next(const mxChar* codes, size_t count, size_t& i, unsigned char* out) {
  unsigned c = codes[i++];
  if (c >= 0xD800 && c <= 0xDBFF && i < count && codes[i] >= 0xDC00 && codes[i] <= 0xDFFF) {
    c = 0x10000 + ((c - 0xD800) << 10) + (codes[i++] - 0xDC00u);
    out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 4;
  }
  if (c < 0x80) {
    out[0] = static_cast<unsigned char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 2;
  }
  out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
  out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  return 3;
}
