/*
 * Converts 16-bit character codes to UTF-8 and back. Outward, utf8_from_codes steps through the
 * codes by what append_utf8_char says it took. Inward, utf16_length and decode_utf8_into share one
 * decoding loop, the first counting codes and the second storing them, so a buffer sized by the
 * first fits the second for the same text.
 */
#include "utf8.h"

#include "mx_host.h"

namespace mexhost {

namespace {

bool is_high_surrogate(unsigned c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(unsigned c) { return c >= 0xDC00 && c <= 0xDFFF; }

void append_code_point(unsigned cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::size_t append_utf8_char(const mxChar* codes, std::size_t count, std::size_t i, std::string& out) {
  unsigned c = codes[i];
  // The bound is tested before the next code is read; a high surrogate in last place is written
  // alone.
  if (is_high_surrogate(c) && i + 1 < count && is_low_surrogate(codes[i + 1])) {
    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    append_code_point(0x10000 + ((c - 0xD800) << 10) + (codes[i + 1] - 0xDC00u), out);
    return 2;
  }
  append_code_point(c, out);
  return 1;
}

std::string utf8_from_codes(const mxChar* codes, std::size_t count) {
  std::string out;
  out.reserve(count);
  for (std::size_t i = 0; i < count;) i += append_utf8_char(codes, count, i, out);
  return out;
}

namespace {

// Calls emit(code) for each 16-bit code of the text, in order.
template <typename Emit>
void decode(std::string_view text, Emit emit) {
  // Indexed by sequence length: the least code point that needs it. C0 80 decodes to 0, below
  // 0x80, so it is refused as overlong.
  static constexpr unsigned kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      emit(static_cast<mxChar>(lead));
      ++i;
      continue;
    }
    std::size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    unsigned cp = length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
    // Keeps the loop below from reading past the end when the text stops inside a sequence.
    bool valid = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3Fu);
    }
    valid = valid && cp >= kShortest[length] && cp <= 0x10FFFF;
    if (!valid) {
      emit(static_cast<mxChar>(0xFFFD));
      // Only the lead byte is skipped, so a good character right after a broken sequence is still
      // decoded.
      i += 1;
    } else if (cp < 0x10000) {
      // Surrogate values pass here unrefused: ED A0 80 gives back the lone code D800.
      emit(static_cast<mxChar>(cp));
      i += length;
    } else {
      cp -= 0x10000;
      emit(static_cast<mxChar>(0xD800 | (cp >> 10)));
      emit(static_cast<mxChar>(0xDC00 | (cp & 0x3FF)));
      i += length;
    }
  }
}

}  // namespace

std::size_t utf16_length(std::string_view text) {
  std::size_t count = 0;
  decode(text, [&count](mxChar) { ++count; });
  return count;
}

// No terminating zero is written.
void decode_utf8_into(std::string_view text, mxChar* out) {
  decode(text, [&out](mxChar c) { *out++ = c; });
}

}  // namespace mexhost
