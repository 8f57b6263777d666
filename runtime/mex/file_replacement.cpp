#include "file_replacement.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include "host_state.h"

namespace mexhost {

namespace {

std::string system_reason(int error) { return std::strerror(error); }

// The file a symbolic link names, so that the link stays and its file is replaced.
std::filesystem::path followed(const std::filesystem::path& target) {
  std::error_code error;
  if (!std::filesystem::is_symlink(target, error)) return target;
  std::filesystem::path real = std::filesystem::weakly_canonical(target, error);
  return error ? target : real;
}

std::string random_suffix() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string suffix(6, ' ');
  for (char& c : suffix) c = kLetters[generator() % (sizeof kLetters - 1)];
  return suffix;
}

// Claims a free slot of the table of unfinished files for path, which must
// live until it is released; -1 when all are taken (the file is then not
// removed by a signal, and its name still says what it is).
int claim_slot(const char* path) {
  auto& slots = host_state().unfinished_files;
  for (std::size_t k = 0; k < slots.size(); ++k) {
    const char* free = nullptr;
    if (slots[k].compare_exchange_strong(free, path)) return static_cast<int>(k);
  }
  return -1;
}

void release_slot(int slot) {
  if (slot >= 0) host_state().unfinished_files[static_cast<std::size_t>(slot)].store(nullptr);
}

}  // namespace

FileReplacement::FileReplacement(const std::filesystem::path& target)
    : shown_(target.string()), target_(followed(target)) {
  struct stat old {};
  const bool exists = ::stat(target_.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) fail("it is a folder");
  if (exists && !S_ISREG(old.st_mode)) fail("it is not a plain file");
  // A name no user's file has, short enough for any file name the folder takes.
  const std::string name = target_.filename().string().substr(0, 200);
  // A signal that ends the program waits until the new file is in the table.
  sigset_t ending, before;
  sigemptyset(&ending);
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, signal);
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  int error = 0;
  for (int attempt = 0; fd_ < 0 && error == 0; ++attempt) {
    temporary_ = target_.parent_path() / ("." + name + ".mexhost-temp-" + random_suffix());
    fd_ = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt == 100)) error = errno;
  }
  if (fd_ >= 0) slot_ = claim_slot(temporary_.c_str());
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (error != 0) fail(system_reason(error));
  if (exists) mode_ = old.st_mode & 07777;
}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  release_slot(slot_);
}

void FileReplacement::fail(const std::string& reason) const {
  throw std::runtime_error("Cannot write " + shown_ + ": " + reason + ".");
}

void FileReplacement::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail(system_reason(n < 0 ? errno : EIO));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void FileReplacement::write_file(int fd) {
  std::vector<char> buffer(1 << 20);
  for (off_t offset = 0;;) {
    const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("its content cannot be read back from memory: " + system_reason(errno));
    if (n == 0) return;
    write({buffer.data(), static_cast<std::size_t>(n)});
    offset += n;
  }
}

void FileReplacement::commit() {
  // The old file's permissions only now: a library may open the new file by
  // name until here, which a read-only one would refuse.
  if (mode_ >= 0 && ::fchmod(fd_, static_cast<mode_t>(mode_)) != 0) fail(system_reason(errno));
  if (::fsync(fd_) != 0) fail(system_reason(errno));
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) fail(system_reason(errno));
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(system_reason(errno));
  release_slot(slot_);
  slot_ = -1;
  temporary_.clear();
  // The rename reaches the disk with the folder's own flush; the file is in
  // place already, so a folder that cannot be flushed is no failure.
  const std::filesystem::path folder = target_.parent_path().empty() ? "." : target_.parent_path();
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void remove_unfinished_files() noexcept {
  for (auto& slot : host_state().unfinished_files)
    if (const char* path = slot.load()) ::unlink(path);
}

}  // namespace mexhost
