/*
 * Converts file names between raw bytes and UTF-8 text without loss. Valid UTF-8 characters are
 * copied, and each other byte becomes a three-byte surrogate form that valid_length itself
 * rejects, so the way back cannot confuse the two.
 */
#include "file_names.h"

namespace mexhost::lang {

namespace {

unsigned char byte_at(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

bool continues(std::string_view s, std::size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
  return i < s.size() && byte_at(s, i) >= low && byte_at(s, i) <= high;
}

// The length of the valid UTF-8 character at s[i] (no overlong forms, no
// surrogates, nothing past U+10FFFF), or 0.
std::size_t valid_length(std::string_view s, std::size_t i) {
  const unsigned char lead = byte_at(s, i);
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 could only begin overlong forms and fall through to 0.
  if (lead >= 0xC2 && lead <= 0xDF) return continues(s, i + 1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // After 0xED the second byte stops at 0x9F, which shuts out surrogates. Bytes that already
    // look like an escape are therefore escaped one by one and come back unchanged.
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    return continues(s, i + 1, low, high) && continues(s, i + 2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    return continues(s, i + 1, low, high) && continues(s, i + 2) && continues(s, i + 3) ? 4 : 0;
  }
  return 0;
}

}  // namespace

std::string file_name_text(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    if (const std::size_t length = valid_length(bytes, i)) {
      text.append(bytes.substr(i, length));
      i += length;
      continue;
    }
    // The code 0xDC00 + byte (0xDC80 to 0xDCFF), in its three-byte form.
    const unsigned code = 0xDC00u + byte_at(bytes, i++);
    // Byte 0xE9 gives the code 0xDCE9, written ED B3 A9.
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
  return text;
}

std::string file_name_bytes(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (byte_at(text, i) == 0xED && continues(text, i + 1, 0xB2, 0xB3) && continues(text, i + 2)) {
      // The second byte's low bit is bit 6 of the original: ED B3 A9 gives 0x80 | 0x40 | 0x29 =
      // 0xE9.
      bytes += static_cast<char>(0x80 | ((byte_at(text, i + 1) & 1) << 6) | (byte_at(text, i + 2) & 0x3F));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

}  // namespace mexhost::lang
