#include "host_lock.h"

#include <pybind11/pybind11.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace mexhost::python {

namespace {

// Never destroyed: sessions and NumPy arrays may end at exit.
std::recursive_mutex& host_mutex() {
  static auto* mutex = new std::recursive_mutex;
  return *mutex;
}

// Blocks released while another thread was in the host.
struct PendingBlocks {
  std::mutex mutex;
  std::vector<TakenData> blocks;
  std::atomic<bool> any{false};
};
PendingBlocks& pending() {
  static auto* blocks = new PendingBlocks;
  return *blocks;
}

// With the host lock held.
void release_pending() {
  PendingBlocks& p = pending();
  if (!p.any.load(std::memory_order_acquire)) return;
  std::vector<TakenData> blocks;
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    blocks.swap(p.blocks);
    p.any = false;
  }
  for (const TakenData& block : blocks) release_taken_data(block);
}

}  // namespace

HostLock::HostLock() {
  if (!host_mutex().try_lock()) {
    pybind11::gil_scoped_release release;  // the thread in the host may need Python to finish
    host_mutex().lock();
  }
  release_pending();
}

HostLock::~HostLock() {
  release_pending();
  host_mutex().unlock();
}

void release_host_block(std::unique_ptr<TakenData> block) {
  if (host_mutex().try_lock()) {
    release_taken_data(*block);
    release_pending();
    host_mutex().unlock();
    return;
  }
  PendingBlocks& p = pending();
  std::lock_guard<std::mutex> lock(p.mutex);
  p.blocks.push_back(*block);
  p.any.store(true, std::memory_order_release);
}

}  // namespace mexhost::python
