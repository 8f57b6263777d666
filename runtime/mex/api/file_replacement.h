// The files the host writes for the user (save, figure export), each replaced
// whole or not at all: the new content goes to a new file beside the old one,
// every write is checked, the file is flushed to the disk and only then
// renamed over the old one. On any failure the new file is removed, the old
// one is left as it was, and the error names the file and the system's reason.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "mx_host.h"

namespace mexhost {

class FileReplacement {
 public:
  // Makes the new file in target's folder, named .NAME.mexhost-temp-XXXXXX
  // and created exclusively, so that it can be no other program's or user's
  // file; it has the old file's permissions, or those of any new file. A
  // symbolic link is followed: the file it names is replaced. Throws
  // std::runtime_error "Cannot write TARGET: REASON." when target is a
  // folder or not a plain file, or the new file cannot be made.
  MEXHOST_API explicit FileReplacement(const std::filesystem::path& target);
  MEXHOST_API ~FileReplacement();  // removes the new file unless committed
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The new file's name, for a library that writes files by name; what it
  // wrote is flushed and checked by commit.
  const std::filesystem::path& temporary() const { return temporary_; }

  MEXHOST_API void write(std::string_view bytes);  // every byte, or throws as fail does
  // Writes everything the file open as fd holds, from its start (a file
  // made in memory by a library that does not check its writes).
  MEXHOST_API void write_file(int fd);
  // Flushes the new file to the disk, closes it, renames it over the target
  // and flushes the folder; throws as fail does, the new file removed.
  MEXHOST_API void commit();
  // Throws std::runtime_error "Cannot write TARGET: REASON.".
  [[noreturn]] MEXHOST_API void fail(const std::string& reason) const;

 private:
  std::string shown_;  // the target as the user named it, for errors
  std::filesystem::path target_, temporary_;
  int fd_ = -1;
  int mode_ = -1;  // the old file's permissions, or -1 when there is none
  int slot_ = -1;  // in the table remove_unfinished_files reads, or -1
};

// Removes every new file still being written, from a signal handler: the
// program calls it before a signal such as SIGTERM ends the process, so that
// no half-written file is left. Async-signal-safe.
MEXHOST_API void remove_unfinished_files() noexcept;

}  // namespace mexhost
