// UTF-8 rendering of the host's 16-bit character codes, and back; the whole
// text's rendering, utf8_from_codes, is in mx_host.h. Surrogate pairs become
// one four-byte character; a lone surrogate keeps its three-byte form, so
// that every code sequence survives the round trip.
#pragma once

#include <string>
#include <string_view>

#include "mx.h"

namespace mexhost {

// Appends the UTF-8 of the character starting at codes[i] to out; returns how
// many codes it took (1, or 2 for a surrogate pair).
std::size_t append_utf8_char(const mxChar* codes, std::size_t count, std::size_t i, std::string& out);

// Decoding UTF-8: malformed bytes become U+FFFD, one per byte.
std::size_t utf16_length(std::string_view text);            // how many codes the text decodes to
void decode_utf8_into(std::string_view text, mxChar* out);  // out has room for utf16_length codes

}  // namespace mexhost
