// File names between the system, whose names are any bytes, and the host's
// text, UTF-8 of 16-bit character codes. A byte that is not part of valid
// UTF-8 becomes the lone code 0xDC00 + byte (as Python's surrogateescape
// does) and back, so that every name dir lists opens, loads, saves and
// deletes as the file it came from; valid UTF-8 is unchanged both ways.
#pragma once

#include <string>
#include <string_view>

namespace mexhost::lang {

// A name from the system as the host's text.
std::string file_name_text(std::string_view bytes);
// A name the user gave, as the system's bytes.
std::string file_name_bytes(std::string_view text);

}  // namespace mexhost::lang
