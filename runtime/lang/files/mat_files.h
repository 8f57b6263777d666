// Data files in the version 5 (v6 uncompressed, v7 compressed) and 7.3
// (HDF5) formats: the host's arrays written (through matio) and read back
// with their classes, sizes and values.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "value.h"

namespace mexhost::lang {

enum class MatVersion { v6, v7, v73 };

using NamedValues = std::vector<std::pair<std::string, Value>>;

// Writes the variables to file, replacing it whole only once all are written
// and flushed to the disk (file_replacement.h); a failure leaves an old file as
// it was. Throws RunError naming a variable whose name load would refuse or
// that cannot be written, before the file is touched, and naming the file and
// the system's reason when it cannot be written.
void write_mat_file(const std::string& file, const NamedValues& variables, MatVersion version);

// The variables of file in its order (only those named, when names is not
// empty). Throws RunError when the file cannot be read or is damaged (naming
// the variable and what is wrong), and for a variable whose class the host
// does not have: nothing is read from such a file.
NamedValues read_mat_file(const std::string& file, const std::vector<std::string>& names);

}  // namespace mexhost::lang
