/*
 * Reads a file's section headers and dynamic symbol table straight from its bytes, without loading
 * it, to collect the undefined names that begin with mx or mex. The second step asks the dynamic
 * linker which of those names the running process cannot resolve. A table that does not fit in the
 * file gives an empty list, not a partial one.
 */
#include "host_symbols.h"

#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

namespace mexhost {

namespace {

// Reads a T at offset, if the whole of it lies within the file.
template <typename T>
bool read_at(const std::vector<char>& bytes, std::uint64_t offset, T& out) {
  // The subtraction cannot wrap once the first test has passed, whereas offset + sizeof(T) could
  // for a huge offset. With 100 bytes, offset 96 and an 8-byte T, 4 < 8 refuses the read.
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
  std::memcpy(&out, bytes.data() + offset, sizeof(T));
  return true;
}

bool is_host_function(std::string_view name) { return name.starts_with("mx") || name.starts_with("mex"); }

}  // namespace

std::vector<std::string> required_host_functions(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return {};
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Elf64_Ehdr header;
  if (!read_at(bytes, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
      header.e_shentsize != sizeof(Elf64_Shdr))
    return {};
  std::vector<std::string> names;
  for (std::uint64_t s = 0; s < header.e_shnum; ++s) {
    Elf64_Shdr symbols;
    if (!read_at(bytes, header.e_shoff + s * sizeof(Elf64_Shdr), symbols)) return {};
    if (symbols.sh_type != SHT_DYNSYM) continue;
    Elf64_Shdr strings;
    if (!read_at(bytes, header.e_shoff + std::uint64_t{symbols.sh_link} * sizeof(Elf64_Shdr), strings) ||
        strings.sh_offset > bytes.size() || bytes.size() - strings.sh_offset < strings.sh_size)
      return {};
    const std::string_view table(bytes.data() + strings.sh_offset, strings.sh_size);
    // Entry 0 of an ELF symbol table is reserved, so the walk starts at 1; a 72-byte table of
    // 24-byte entries gives k = 1 and 2.
    for (std::uint64_t k = 1; k * sizeof(Elf64_Sym) < symbols.sh_size; ++k) {
      Elf64_Sym symbol;
      if (!read_at(bytes, symbols.sh_offset + k * sizeof(Elf64_Sym), symbol) || symbol.st_name >= table.size())
        return {};
      // A weak reference has binding STB_WEAK, so it is passed over here.
      if (symbol.st_shndx != SHN_UNDEF || ELF64_ST_BIND(symbol.st_info) != STB_GLOBAL) continue;
      std::string_view name = table.substr(symbol.st_name);
      // Without a terminator find gives npos, and the name stops at the table's end.
      name = name.substr(0, name.find('\0'));
      if (is_host_function(name)) names.emplace_back(name);
    }
  }
  return names;
}

std::vector<std::string> missing_host_functions(const std::vector<std::string>& names) {
  std::vector<std::string> missing;
  for (const std::string& name : names)
    if (dlsym(RTLD_DEFAULT, name.c_str()) == nullptr) missing.push_back(name);
  std::sort(missing.begin(), missing.end());
  return missing;
}

}  // namespace mexhost
