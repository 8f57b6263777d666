// Reading a data file: its bytes taken whole and checked, then read by the
// reader of its version.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "errors.h"
#include "mat5_reading.h"
#include "mat73_reading.h"
#include "mat_files.h"

namespace mexhost::lang {

namespace {

constexpr std::size_t kHeaderBytes = 128;

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// The file's bytes, to its end however long it is by then.
std::vector<std::uint8_t> file_bytes(const std::string& file) {
  Descriptor in{open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) throw RunError("Cannot read " + file + ": " + std::strerror(errno) + ".");
  std::vector<std::uint8_t> bytes;
  for (;;) {
    const std::size_t had = bytes.size();
    bytes.resize(had + std::max<std::size_t>(had, 64 * 1024));
    const ssize_t got = read(in.fd, bytes.data() + had, bytes.size() - had);
    if (got < 0 && errno == EINTR) {
      bytes.resize(had);
      continue;
    }
    if (got < 0) throw RunError("Cannot read " + file + ": " + std::strerror(errno) + ".");
    bytes.resize(had + static_cast<std::size_t>(got));
    if (got == 0) return bytes;
  }
}

}  // namespace

NamedValues read_mat_file(const std::string& file, const std::vector<std::string>& names) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) throw RunError("Cannot read " + file + ": there is no such file.");
  if (std::filesystem::is_directory(file, error)) throw RunError("Cannot read " + file + ": it is a folder.");
  const std::vector<std::uint8_t> bytes = file_bytes(file);
  const std::string not_data = "Cannot read " + file + ": it is not a data file of version 5, 7 or 7.3.";
  if (bytes.size() < kHeaderBytes) {
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "MAT", 3) == 0)
      throw RunError("Cannot read " + file + ": the file ends after " + std::to_string(bytes.size()) +
                     " of the 128 bytes of its header.");
    throw RunError(not_data);
  }
  // The header ends in the version (0x0100 for 5, 0x0200 for 7.3) and the
  // characters 'IM' in the byte order of the machine that wrote it.
  const std::uint8_t* tail = bytes.data() + 124;
  const bool little = tail[2] == 'I' && tail[3] == 'M', big = tail[2] == 'M' && tail[3] == 'I';
  const unsigned version = little ? tail[1] << 8 | tail[0] : big ? tail[0] << 8 | tail[1] : 0;
  if (version == 0x0100) return read_mat5(file, bytes, names);
  if (version == 0x0200) return read_mat73(file, bytes, names);
  throw RunError(not_data);
}

}  // namespace mexhost::lang
