#include "mat73_reading.h"

#include <fcntl.h>
#include <hdf5.h>
#include <matio.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "errors.h"
#include "mat5_reading.h"
#include "matio_handles.h"
#include "plugin_path.h"

namespace mexhost::lang {

namespace {

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// deflate makes at most 1032 bytes of one: no variable of a file holds more
// than that many times the file's length.
constexpr std::size_t kMostInflatedPerByte = 1032;

// The last message of matio's log, which the library would print.
std::string& matio_message() {
  static std::string message;
  return message;
}

void keep_matio_message(int, char* message) { matio_message() = message == nullptr ? "" : message; }

// Silences the diagnostics HDF5 and matio print, so that a failure is the
// refusal's alone.
void quiet_libraries() {
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  Mat_LogInitFunc("mexhost", keep_matio_message);
  H5Eclear2(H5E_DEFAULT);
  matio_message().clear();
}

// Why the last call failed, as HDF5 recorded it (the innermost of its error
// stack); "" when it did not. matio's own messages hold HDF5's stack dumps,
// which are left out.
std::string library_reason() {
  std::string reason;
  H5Ewalk2(
      H5E_DEFAULT, H5E_WALK_UPWARD,
      [](unsigned n, const H5E_error2_t* e, void* out) -> herr_t {
        if (n == 0 && e->desc != nullptr) *static_cast<std::string*>(out) = e->desc;
        return 0;
      },
      &reason);
  H5Eclear2(H5E_DEFAULT);
  matio_message().clear();
  return reason.find('\n') == std::string::npos ? reason : "";
}

std::string with_reason(const std::string& what) {
  const std::string reason = library_reason();
  return reason.empty() ? what : what + " (" + reason + ")";
}

std::string with_commas(std::uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::uint64_t load_address(const std::uint8_t* p, std::size_t size) {
  std::uint64_t v = 0;
  for (std::size_t i = size; i-- > 0;) v = v << 8 | p[i];
  return v;
}

// The length the file's HDF5 superblock gives it (its end-of-file
// address, which counts from the file's start as the library checks it), or
// nothing when no superblock of a known version is found. Data files put it
// at 512, after a block of their own.
std::optional<std::uint64_t> stored_length(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
  for (std::size_t at = 0; at + sizeof kSignature <= bytes.size(); at = at == 0 ? 512 : 2 * at) {
    const std::span<const std::uint8_t> block = bytes.subspan(at);
    if (!std::equal(std::begin(kSignature), std::end(kSignature), block.begin())) continue;
    if (block.size() < 16) return std::nullopt;
    const std::uint8_t version = block[8];
    // Where the addresses start (the base, another, then the end), and their size.
    const std::size_t fields = version == 0 ? 24 : version == 1 ? 28 : 12;
    const std::size_t size = version <= 1 ? block[13] : block[9];
    if (version > 3 || (size != 4 && size != 8) || block.size() < fields + 3 * size) return std::nullopt;
    return load_address(block.data() + fields + 2 * size, size);
  }
  return std::nullopt;
}

// What is wrong with the file, after "Cannot read FILE: ".
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Refuses a variable whose size claims more than the file can hold.
void check_claim(const matvar_t* v, std::size_t file_bytes) {
  std::size_t count = 1;
  bool overflow = false;
  for (int k = 0; k < v->rank && v->dims != nullptr; ++k)
    overflow = overflow || __builtin_mul_overflow(count, v->dims[k], &count);
  const std::size_t bytes = Mat_VarGetSize(const_cast<matvar_t*>(v));
  if (overflow || count / kMostInflatedPerByte > file_bytes || bytes / kMostInflatedPerByte > file_bytes)
    throw Refusal("variable '" + std::string(v->name == nullptr ? "" : v->name) +
                  "' is damaged: its size claims more than the file's " + with_commas(file_bytes) + " bytes can hold");
}

// Refuses an array (or one within it) that a version 5 file cannot hold as
// it is: fewer than two dimensions, or one beyond 32 bits.
void check_shape(matvar_t* v, const std::string& path) {
  if (v->rank < 2 || v->dims == nullptr)
    throw Refusal("variable '" + path + "' is damaged: it has " +
                  (v->rank == 1 ? std::string("only one dimension") : std::to_string(v->rank) + " dimensions"));
  std::size_t count = 1;
  for (int k = 0; k < v->rank; ++k) {
    if (v->dims[k] > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      throw Refusal("variable '" + path + "' is damaged: its dimension " + std::to_string(k + 1) + " is " +
                    std::to_string(v->dims[k]) + ", beyond what this host reads");
    count *= v->dims[k];  // bounded by the check of its claim
  }
  if (v->class_type == MAT_C_CELL && v->data != nullptr) {
    for (std::size_t i = 0; i < count; ++i)
      if (matvar_t* e = Mat_VarGetCell(v, static_cast<int>(i)))
        check_shape(e, path + "{" + std::to_string(i + 1) + "}");
  } else if (v->class_type == MAT_C_STRUCT && v->data != nullptr) {
    const unsigned fields = Mat_VarGetNumberOfFields(v);
    char* const* names = Mat_VarGetStructFieldnames(v);
    for (std::size_t i = 0; fields != 0 && i < count; ++i)
      for (unsigned f = 0; f < fields; ++f)
        if (matvar_t* e = Mat_VarGetStructFieldByIndex(v, f, i))
          check_shape(e, path + (count == 1 ? "" : "(" + std::to_string(i + 1) + ")") + "." +
                             (names != nullptr && names[f] != nullptr ? names[f] : "?"));
  }
}

// The data this process may take, beyond what it has: room for the
// variables the file can hold, and for the libraries' own.
void limit_memory(std::size_t file_bytes) {
  rlim_t used = 0;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmData:", 0) == 0) used = std::stoull(line.substr(7)) * 1024;
  rlimit data{};
  getrlimit(RLIMIT_DATA, &data);
  const rlim_t room = used + rlim_t{2} * kMostInflatedPerByte * file_bytes + (rlim_t{256} << 20);
  if (data.rlim_cur == RLIM_INFINITY || room < data.rlim_cur) data.rlim_cur = room;
  setrlimit(RLIMIT_DATA, &data);
}

// Copies the variables (those named, when names is not empty) from the
// version 7.3 file to a version 5 file at image, uncompressed: what the
// reader of version 5 then checks and reads. Throws Refusal.
void convert_to_version5(const std::string& file, std::size_t file_bytes, const std::vector<std::string>& names,
                         const std::string& image) {
  // matio opens a file HDF5 refuses without saying so: HDF5 is asked first.
  const hid_t h5 = H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (h5 < 0) throw Refusal(with_reason("it is damaged"));
  H5Fclose(h5);
  FilePtr in(Mat_Open(file.c_str(), MAT_ACC_RDONLY));
  if (!in) throw Refusal(with_reason("it is damaged"));
  std::size_t count = 0;
  char* const* listed = Mat_GetDir(in.get(), &count);
  if (listed == nullptr && count != 0) throw Refusal(with_reason("its list of variables is damaged"));
  const std::vector<std::string> variables(listed, listed + count);
  FilePtr out(Mat_CreateVer(image.c_str(), nullptr, MAT_FT_MAT5));
  if (!out) throw Refusal("there is no room to read it: " + std::string(std::strerror(errno)));
  for (const std::string& name : variables) {
    if (!names.empty() && std::find(names.begin(), names.end(), name) == names.end()) continue;
    if (!is_module_name(name))
      throw Refusal("its variable '" + name + "' has no valid name (a letter, then letters, digits or _, at most 63)");
    {
      VarPtr info(Mat_VarReadInfo(in.get(), name.c_str()));
      if (!info) throw Refusal(with_reason("variable '" + name + "' is damaged"));
      check_claim(info.get(), file_bytes);
    }
    VarPtr v(Mat_VarRead(in.get(), name.c_str()));
    if (!v) throw Refusal(with_reason("variable '" + name + "' is damaged"));
    check_shape(v.get(), name);
    if (Mat_VarWrite(out.get(), v.get(), MAT_COMPRESSION_NONE) != 0)
      throw Refusal(with_reason("variable '" + name + "' cannot be read"));
  }
}

// Long enough for a large file to be read; a damaged one that sends the
// library round in circles is stopped.
std::chrono::milliseconds time_to_read(std::size_t file_bytes) {
  return std::chrono::milliseconds(5000 + file_bytes / 10000);
}

// In the child: the conversion, its refusal written to messages. Ends the
// process as the fault signals would, had the libraries crashed.
[[noreturn]] void convert_in_child(const std::string& file, std::size_t file_bytes,
                                   const std::vector<std::string>& names, int image, int messages, pid_t parent) {
  // A child the parent cannot wait for any more (it died, or its time ran
  // out while the library loops) ends, and never outlives its time.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);
  const rlim_t seconds = static_cast<rlim_t>(time_to_read(file_bytes).count() / 1000) + 1;
  const rlimit cpu{seconds, seconds + 1};
  setrlimit(RLIMIT_CPU, &cpu);
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(s, SIG_DFL);
  // Nothing the libraries (or a sanitizer watching them) say reaches the user: the refusal says it.
  const int quiet = open("/dev/null", O_WRONLY);
  if (quiet >= 0) {
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
  }
  limit_memory(file_bytes);
  quiet_libraries();
  std::string refusal;
  try {
    convert_to_version5(file, file_bytes, names, "/proc/self/fd/" + std::to_string(image));
  } catch (const std::exception& e) {
    refusal = e.what();
    if (refusal.empty()) refusal = "it is damaged";
  }
  for (std::size_t at = 0; at < refusal.size();) {
    const ssize_t wrote = write(messages, refusal.data() + at, refusal.size() - at);
    if (wrote <= 0) break;
    at += static_cast<std::size_t>(wrote);
  }
  _exit(refusal.empty() ? 0 : 1);
}

}  // namespace

NamedValues read_mat73(const std::string& file, std::span<const std::uint8_t> bytes,
                       const std::vector<std::string>& names) {
  auto refuse = [&](const std::string& what) -> NamedValues {
    throw RunError("Cannot read " + file + ": " + what + ".");
  };
  const std::optional<std::uint64_t> length = stored_length(bytes);
  if (!length) return refuse("it is damaged: its HDF5 superblock is missing or of an unknown version");
  if (*length > bytes.size())
    return refuse("the file ends after " + with_commas(bytes.size()) + " of its " + with_commas(*length) + " bytes");
  // The HDF5 library crashes on some damaged files: a child process reads
  // the file and hands its variables back as a version 5 file in memory.
  Descriptor image{memfd_create("mexhost-mat73", MFD_CLOEXEC)};
  int ends[2];
  if (image.fd < 0 || pipe2(ends, O_CLOEXEC) != 0) return refuse(std::strerror(errno));
  Descriptor from_child{ends[0]}, to_parent{ends[1]};
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) return refuse(std::strerror(errno));
  if (child == 0) convert_in_child(file, bytes.size(), names, image.fd, to_parent.fd, parent);
  close(to_parent.fd);
  to_parent.fd = -1;
  // The refusal, until the child ends (its end of the pipe closes) or runs out of time.
  std::string refusal;
  const auto deadline = std::chrono::steady_clock::now() + time_to_read(bytes.size());
  bool timed_out = false;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd wait{from_child.fd, POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(std::max<long>(0, left.count())));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timed_out = true;
      kill(child, SIGKILL);
      break;
    }
    char chunk[512];
    const ssize_t got = read(from_child.fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    refusal.append(chunk, static_cast<std::size_t>(got));
  }
  int status = 0;
  pid_t ended = -1;
  while ((ended = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  // Without the child's status (SIGCHLD ignored) its image cannot be trusted.
  if (ended != child) return refuse(std::string("the process that read it gave no status: ") + std::strerror(errno));
  if (timed_out)
    return refuse("it is damaged: reading it took longer than " +
                  std::to_string(time_to_read(bytes.size()).count() / 1000) + " s");
  if (WIFSIGNALED(status))
    return refuse(std::string("it is damaged: the HDF5 library failed reading it (") + strsignal(WTERMSIG(status)) +
                  ")");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return refuse(refusal.empty() ? "it is damaged" : refusal);
  // The version 5 file the child wrote, read with its checks.
  std::vector<std::uint8_t> converted;
  for (off_t at = 0;;) {
    converted.resize(static_cast<std::size_t>(at) + 65536);
    const ssize_t got = pread(image.fd, converted.data() + at, 65536, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return refuse(std::strerror(errno));
    at += got;
    converted.resize(static_cast<std::size_t>(at));
    if (got == 0) break;
  }
  if (converted.size() < 128) return refuse("it is damaged");
  return read_mat5(file, converted, {});
}

}  // namespace mexhost::lang
