/*
 * Lends out one kept block under an atomic flag; a caller that finds the flag set gets a separate
 * allocation, freed on return.
 */
#include "packing_space.h"

#include <atomic>
#include <cstdlib>

namespace {

double* allocate(std::size_t doubles) {
  // aligned_alloc wants a multiple of the alignment: 10 doubles, 80 bytes, become 128.
  const std::size_t bytes = (doubles * sizeof(double) + 63) / 64 * 64;
  return static_cast<double*>(std::aligned_alloc(64, bytes));
}

struct KeptSpace {
  double* data = nullptr;
  std::size_t capacity = 0;
  std::atomic<bool> taken{false};
  ~KeptSpace() { std::free(data); }
};

KeptSpace kept;

}  // namespace

double* take_packing_space(std::size_t doubles) {
  if (kept.taken.exchange(true, std::memory_order_acquire)) return allocate(doubles);
  if (kept.capacity < doubles) {
    // Freed first, as the old contents need not survive.
    std::free(kept.data);
    kept.data = allocate(doubles);
    kept.capacity = kept.data != nullptr ? doubles : 0;
  }
  // Cleared here because handing back null leaves the flag alone.
  if (kept.data == nullptr) kept.taken.store(false, std::memory_order_release);
  return kept.data;
}

void give_back_packing_space(double* space) {
  if (space != nullptr && space == kept.data) {
    kept.taken.store(false, std::memory_order_release);
  } else {
    std::free(space);
  }
}
