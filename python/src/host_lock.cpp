#include "host_lock.h"

#include <pthread.h>
#include <pybind11/pybind11.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "mx_host.h"

namespace mexhost::python {

namespace {

// Never destroyed: sessions and NumPy arrays may end at exit.
std::recursive_mutex* mutex_in_use = new std::recursive_mutex;
std::recursive_mutex& host_mutex() { return *mutex_in_use; }
// How many times the lock is held now, and whether this process is a fork
// made while it was: its host is then mid-call, in a state nobody knows.
std::atomic<int> holds{0};
bool forked_while_held = false;

// In the child of fork: only the forking thread goes on, so a lock another
// thread held would never be let go. The child gets a lock of its own.
void after_fork_in_child() {
  if (holds.load() != 0) forked_while_held = true;
  mutex_in_use = new std::recursive_mutex;  // the old one is left as it is, held by no thread
  holds = 0;
}

[[maybe_unused]] const int fork_handler_installed = pthread_atfork(nullptr, nullptr, after_fork_in_child);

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
  if (forked_while_held)
    throw std::runtime_error(
        "This process was forked while a thread was in the host, whose state it cannot know: make worker "
        "processes with the spawn or forkserver start method, or before calling the host from threads.");
  if (!host_mutex().try_lock()) {
    pybind11::gil_scoped_release release;  // the thread in the host may need Python to finish
    host_mutex().lock();
  }
  ++holds;
  host_works_on_this_thread();
  release_pending();
}

bool HostLock::usable() { return !forked_while_held; }

HostLock::~HostLock() {
  release_pending();
  --holds;
  host_mutex().unlock();
}

void release_host_block(std::unique_ptr<TakenData> block) {
  if (forked_while_held) return;
  if (host_mutex().try_lock()) {
    host_works_on_this_thread();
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
