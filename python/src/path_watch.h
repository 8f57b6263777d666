// Tells when the plug-in folders of a session may hold other files than
// before, so that what a lookup found on the path can be kept until then:
// one non-blocking read of an inotify descriptor, instead of a file-system
// search, per lookup.
#pragma once

#include <filesystem>
#include <vector>

namespace mexhost::python {

class PathWatch {
 public:
  explicit PathWatch(std::vector<std::filesystem::path> folders);
  PathWatch(const PathWatch&) = delete;
  PathWatch& operator=(const PathWatch&) = delete;
  ~PathWatch();

  // True when a file was made, removed, renamed or written in one of the
  // folders since the last call, or a folder missing then exists now; and
  // always when the folders cannot be watched. In the child of a fork the
  // descriptor, which the parent shares, is opened anew.
  bool changed();

 private:
  void watch_existing();

  void open();

  std::vector<std::filesystem::path> folders_;
  std::vector<bool> watched_;
  int descriptor_ = -1;
  unsigned forks_ = 0;  // the process's forks when the descriptor was opened
};

}  // namespace mexhost::python
