// One thread in the host at a time. Python's lock is not enough: writing the
// host's output to sys.stdout may let another thread run Python, and that
// thread may call the host. A thread waiting for the host lets Python run.
#pragma once

namespace mexhost::python {

// Held for the life of the object; the same thread may take it again (a
// write to sys.stdout that calls the host).
class HostLock {
 public:
  HostLock();
  HostLock(const HostLock&) = delete;
  HostLock& operator=(const HostLock&) = delete;
  ~HostLock();
};

}  // namespace mexhost::python
