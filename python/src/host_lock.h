// One thread in the host at a time, in the whole process: the host's state
// (the array library's live arrays and open call, the console, the
// interrupt request, the figures) is the process's, shared by every Host, so
// two sessions cannot run at once either. Python's lock is not enough: calls
// run with it released, and writing the host's output to sys.stdout may let
// another thread run Python, which may call the host. A thread waiting for
// the host lets Python run.
#pragma once

#include <memory>

#include "mx_host.h"

namespace mexhost::python {

// Held for the life of the object; the same thread may take it again (a
// write to sys.stdout that calls the host). In the child of a fork made
// while a thread was in the host, it raises RuntimeError: that host is
// mid-call, in a state nobody knows.
class HostLock {
 public:
  HostLock();
  // False in such a child: what would end a session or free a block leaves
  // them alone instead.
  static bool usable();
  HostLock(const HostLock&) = delete;
  HostLock& operator=(const HostLock&) = delete;
  ~HostLock();
};

// Frees a data block that a NumPy array held (its last reference gone):
// at once when no thread is in the host, else by the one that is, as it
// leaves. Any thread, with Python's lock held.
void release_host_block(std::unique_ptr<TakenData> block);

}  // namespace mexhost::python
