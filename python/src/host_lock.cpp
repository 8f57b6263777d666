#include "host_lock.h"

#include <pybind11/pybind11.h>

#include <mutex>

namespace mexhost::python {

namespace {

std::recursive_mutex& host_mutex() {
  static std::recursive_mutex* mutex = new std::recursive_mutex;  // never destroyed: sessions may end at exit
  return *mutex;
}

}  // namespace

HostLock::HostLock() {
  if (host_mutex().try_lock()) return;
  pybind11::gil_scoped_release release;  // the thread in the host may need Python to finish
  host_mutex().lock();
}

HostLock::~HostLock() { host_mutex().unlock(); }

}  // namespace mexhost::python
