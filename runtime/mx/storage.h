// Zero-filled, 64-byte aligned data blocks for array contents and scratch
// memory, and the large blocks of destroyed arrays kept for reuse (the
// policy: mx_host.h). Every block lies between two guard zones, so that a
// plug-in's write up to kGuardBytes before or past it lands in bytes of the
// block's own, never in the heap's records or another block, and is seen
// when the zones are checked.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>

namespace mexhost {

// The reach of the guard zones: a small block has this many bytes before it
// and at least this many past its end; a large one a whole page each side.
inline constexpr std::size_t kGuardBytes = 128;

void* allocate_zeroed(std::size_t bytes);  // null when out of memory
void release_zeroed(void* block, std::size_t bytes);
// Where the memory of a block of bytes begins, to keep it held (never freed).
void* allocation_of(void* block, std::size_t bytes);

// The bytes written in one guard zone of a block, as offsets from the
// block's start (negative: before it), first to last.
struct GuardWrite {
  bool seen = false;
  std::ptrdiff_t first = 0;
  std::ptrdiff_t last = 0;
};
struct GuardWrites {
  GuardWrite before, past;
};
// Reads the guard zones of a block of bytes and fills them again, so that
// each write is seen once.
GuardWrites check_guard_zones(void* block, std::size_t bytes);

struct KeptBlock {
  void* block = nullptr;
  std::size_t mapped = 0;  // bytes of its data pages, whole pages
  std::chrono::steady_clock::time_point since;
};

// The latest kept last.
struct KeptBlocks {
  std::array<KeptBlock, 8> kept{};
  std::size_t count = 0;
  std::size_t bytes = 0;
};

}  // namespace mexhost
