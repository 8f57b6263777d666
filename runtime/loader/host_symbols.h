// What a plug-in needs from the host, read from its dynamic symbol table
// before it is loaded, so that every missing host function is named at once
// instead of the first one the dynamic linker trips on.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mexhost {

// The host functions (mx* and mex*) the file leaves undefined, and requires
// (weak ones are optional), in the order of its table. Empty when the file is
// not a 64-bit little-endian ELF file, or its table cannot be read: loading
// it then fails with the dynamic linker's own message.
std::vector<std::string> required_host_functions(const std::filesystem::path& file);

// Those of names that this process does not provide, in alphabetical order.
std::vector<std::string> missing_host_functions(const std::vector<std::string>& names);

}  // namespace mexhost
