// Data files of version 7.3 (HDF5), read through matio: a file shorter than
// its HDF5 superblock says is refused before the library opens it, the
// libraries' own diagnostics are silenced and turned into the refusal, and a
// variable's size is bounded by the file's length before its data is read.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "mat_files.h"

namespace mexhost::lang {

// The variables of the version 7.3 file whose bytes are given (only those
// named, when names is not empty), in the file's order. Throws RunError for
// a damaged file or a variable the host cannot hold.
NamedValues read_mat73(const std::string& file, std::span<const std::uint8_t> bytes,
                       const std::vector<std::string>& names);

}  // namespace mexhost::lang
