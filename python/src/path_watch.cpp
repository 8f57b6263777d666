#include "path_watch.h"

#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace mexhost::python {

namespace {

// What can change which NAME.mexa64 a folder holds, or the file itself.
constexpr std::uint32_t kEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

// Counted in each child of fork, so that a watch sees that it was copied.
std::atomic<unsigned> forks{0};
[[maybe_unused]] const int fork_handler_installed = pthread_atfork(nullptr, nullptr, [] { ++forks; });

}  // namespace

PathWatch::PathWatch(std::vector<std::filesystem::path> folders)
    : folders_(std::move(folders)), watched_(folders_.size(), false) {
  open();
}

void PathWatch::open() {
  if (descriptor_ >= 0) close(descriptor_);
  std::fill(watched_.begin(), watched_.end(), false);
  descriptor_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  forks_ = forks.load();
  watch_existing();
}

PathWatch::~PathWatch() {
  if (descriptor_ >= 0) close(descriptor_);
}

void PathWatch::watch_existing() {
  if (descriptor_ < 0) return;
  for (std::size_t i = 0; i < folders_.size(); ++i)
    if (!watched_[i]) watched_[i] = inotify_add_watch(descriptor_, folders_[i].c_str(), kEvents | IN_ONLYDIR) >= 0;
}

bool PathWatch::changed() {
  if (forks_ != forks.load()) {
    open();
    return true;
  }
  if (descriptor_ < 0) return true;
  bool any = false;
  alignas(inotify_event) char events[4096];
  while (read(descriptor_, events, sizeof events) > 0) any = true;
  // A folder that went away is watched no more; one that was missing may
  // have been made since.
  if (any) {
    open();
    return true;
  }
  if (std::find(watched_.begin(), watched_.end(), false) == watched_.end()) return false;
  const auto before = std::count(watched_.begin(), watched_.end(), true);
  watch_existing();
  return std::count(watched_.begin(), watched_.end(), true) > before;
}

}  // namespace mexhost::python
