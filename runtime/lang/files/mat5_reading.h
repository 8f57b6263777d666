// Data files of version 5 (-v6 uncompressed, -v7 compressed), read from
// their bytes: every length, count and size is checked against the bytes
// that hold it before memory is taken for it, and a damaged file is refused
// whole, naming the variable and what is wrong.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "mat_files.h"

namespace mexhost::lang {

// The variables of a version 5 file (its 128-byte header included) in the
// file's order, only those named when names is not empty. file names the
// file in refusals. Throws RunError for a damaged file or a variable the
// host cannot hold.
NamedValues read_mat5(const std::string& file, std::span<const std::uint8_t> bytes,
                      const std::vector<std::string>& names);

}  // namespace mexhost::lang
