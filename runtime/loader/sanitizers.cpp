/*
 * Reads which libraries a plug-in's ELF file asks for and picks out the sanitizer runtimes that
 * the process lacks. needed_libraries parses the file without loading it, runtimes_to_preload
 * filters its names against a fixed table and the symbols now loaded, and the refusal text and the
 * folder scan both build on that pair. A file that cannot be parsed gives an empty list, which the
 * later steps take as nothing to preload. Separately, a callback given to a loaded sanitizer names
 * the running plug-in when the process dies.
 */
#include "sanitizers.h"

#include <dlfcn.h>
#include <elf.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "plugin_path.h"
#include "process_state.h"

namespace mexhost {

namespace {

// The runtimes that must be loaded before the C library: by the start of
// their file name, the tool's name, and a symbol only a loaded one defines.
struct FirstRuntime {
  std::string_view prefix;
  const char* tool;
  const char* init;
};

constexpr FirstRuntime kFirstRuntimes[] = {
    {"libasan.so", "AddressSanitizer", "__asan_init"},       {"libclang_rt.asan", "AddressSanitizer", "__asan_init"},
    {"libtsan.so", "ThreadSanitizer", "__tsan_init"},        {"libclang_rt.tsan", "ThreadSanitizer", "__tsan_init"},
    {"libhwasan.so", "HWAddressSanitizer", "__hwasan_init"},
};

// Matches by prefix so that a versioned name counts: "libasan.so.8" starts with "libasan.so". The
// result points into the constant table, so it stays valid; null means the library need not come
// first.
const FirstRuntime* first_runtime(std::string_view library) {
  for (const FirstRuntime& r : kFirstRuntimes)
    if (library.starts_with(r.prefix)) return &r;
  return nullptr;
}

template <typename T>
bool read_at(std::ifstream& in, std::uint64_t offset, T& out) {
  // A failed read leaves the stream failed, and seekg then does not move it, so a caller must stop
  // or clear the stream before reading on.
  in.seekg(static_cast<std::streamoff>(offset));
  return static_cast<bool>(in.read(reinterpret_cast<char*>(&out), sizeof out));
}

// The file offset of a virtual address, through the segment that loads it.
bool file_offset(const std::vector<Elf64_Phdr>& segments, std::uint64_t address, std::uint64_t& offset) {
  // With p_vaddr 0x2000 and p_offset 0x1000, address 0x2010 gives offset 0x1010. The bound is
  // p_filesz because memory past it has no bytes in the file; testing address >= p_vaddr first
  // keeps the unsigned subtraction from wrapping.
  for (const Elf64_Phdr& s : segments)
    if (s.p_type == PT_LOAD && address >= s.p_vaddr && address - s.p_vaddr < s.p_filesz) {
      offset = s.p_offset + (address - s.p_vaddr);
      return true;
    }
  return false;
}

// The words of the process's command line, each quoted for a shell when it
// needs to be.
std::string command_line() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  // The parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string line;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    const std::string word = all.substr(start, end - start);
    const bool plain =
        !word.empty() &&
        word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./=:,+@%") ==
            std::string::npos;
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote
    // and reopens them: it's becomes 'it'\''s'. An empty word becomes '' and so is not lost.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += (line.empty() ? "" : " ") + (plain ? word : quoted + "'");
    start = end + 1;
  }
  return line;
}

// The sanitizer ends the process without flushing the C library's streams:
// what the session wrote before the report is written first.
void on_sanitizer_death() {
  std::fflush(stdout);
  if (ProcessWatch* watch = process_watch()) {
    const std::string message =
        "The sanitizer's report above ends the session: it came in a call of plug-in \"" + watch->plugin() + "\".\n";
    ssize_t ignored = write(STDERR_FILENO, message.data(), message.size());
    (void)ignored;
  }
}

}  // namespace

std::vector<std::string> needed_libraries(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  Elf64_Ehdr header;
  // The program header size must match because the table below is read in steps of
  // sizeof(Elf64_Phdr).
  if (!in || !read_at(in, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr))
    return {};
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  for (std::size_t i = 0; i < segments.size(); ++i)
    if (!read_at(in, header.e_phoff + i * sizeof(Elf64_Phdr), segments[i])) return {};
  auto dynamic =
      std::find_if(segments.begin(), segments.end(), [](const Elf64_Phdr& s) { return s.p_type == PT_DYNAMIC; });
  if (dynamic == segments.end()) return {};
  // Names are offsets into a string table whose entry may come after them, so they are collected
  // first and resolved after the loop.
  std::vector<std::uint64_t> needed;
  std::uint64_t strings = 0;
  for (std::uint64_t at = 0; at + sizeof(Elf64_Dyn) <= dynamic->p_filesz; at += sizeof(Elf64_Dyn)) {
    Elf64_Dyn entry;
    if (!read_at(in, dynamic->p_offset + at, entry) || entry.d_tag == DT_NULL) break;
    if (entry.d_tag == DT_NEEDED) needed.push_back(entry.d_un.d_val);
    if (entry.d_tag == DT_STRTAB) strings = entry.d_un.d_ptr;
  }
  std::uint64_t table = 0;
  if (!file_offset(segments, strings, table)) return {};
  std::vector<std::string> names;
  for (std::uint64_t offset : needed) {
    // The loop above may have ended on a failed read, which would make every later read fail too.
    in.clear();
    in.seekg(static_cast<std::streamoff>(table + offset));
    std::string name;
    if (!std::getline(in, name, '\0')) return {};
    names.push_back(std::move(name));
  }
  return names;
}

std::vector<std::string> runtimes_to_preload(const std::vector<std::string>& names) {
  std::vector<std::string> runtimes;
  // A runtime already in the process defines its init symbol, so after a restart with the preload
  // this list is empty and the plug-in is accepted.
  for (const std::string& name : names)
    if (const FirstRuntime* r = first_runtime(name); r != nullptr && dlsym(RTLD_DEFAULT, r->init) == nullptr)
      runtimes.push_back(name);
  return runtimes;
}

std::string sanitizer_refusal(const std::string& plugin, const std::filesystem::path& file) {
  const std::vector<std::string> runtimes = runtimes_to_preload(needed_libraries(file));
  if (runtimes.empty()) return {};
  // The C++ runtime too: the sanitizer's handling of C++ exceptions needs it
  // loaded when the sanitizer starts, which a program in C (Python) does not.
  std::string preload;
  // For libasan.so.8 this gives "libasan.so.8:libstdc++.so.6".
  for (const std::string& r : runtimes) preload += r + ":";
  preload += "libstdc++.so.6";
  return "Cannot load plug-in \"" + plugin + "\": it was built with " + first_runtime(runtimes.front())->tool +
         ", whose runtime must come first in the process. Run: LD_PRELOAD=" + preload + " " + command_line();
}

std::vector<std::string> runtimes_needed_in(const std::vector<std::filesystem::path>& folders) {
  std::vector<std::string> runtimes;
  for (const std::filesystem::path& folder : folders) {
    std::error_code error;
    // With the error code, a folder that cannot be opened yields no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      if (entry.path().extension() != kPluginExtension) continue;
      for (std::string& r : runtimes_to_preload(needed_libraries(entry.path())))
        if (std::find(runtimes.begin(), runtimes.end(), r) == runtimes.end()) runtimes.push_back(std::move(r));
    }
  }
  return runtimes;
}

void name_the_plugin_when_a_sanitizer_ends_the_process() {
  using SetDeathCallback = void (*)(void (*)());
  // Looked up at run time, so the host needs no sanitizer to link; with none loaded the lookup is
  // null and nothing is set.
  if (auto set = reinterpret_cast<SetDeathCallback>(dlsym(RTLD_DEFAULT, "__sanitizer_set_death_callback")))
    set(on_sanitizer_death);
}

}  // namespace mexhost
