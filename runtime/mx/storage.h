// Zero-filled, 64-byte aligned data blocks for array contents, and the large
// blocks of destroyed arrays kept for reuse (the policy: mx_host.h).
#pragma once

#include <array>
#include <chrono>
#include <cstddef>

namespace mexhost {

void* allocate_zeroed(std::size_t bytes);  // null when out of memory
void release_zeroed(void* block, std::size_t bytes);

struct KeptBlock {
  void* block = nullptr;
  std::size_t mapped = 0;  // bytes, whole pages
  std::chrono::steady_clock::time_point since;
};

// The latest kept last.
struct KeptBlocks {
  std::array<KeptBlock, 8> kept{};
  std::size_t count = 0;
  std::size_t bytes = 0;
};

}  // namespace mexhost
