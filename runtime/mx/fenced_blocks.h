// Blocks between pages that no access may reach, for the fenced strict mode:
// each is a mapping of its own, kFenceBytes of such pages, its pages, and
// kFenceBytes more, the block placed against the fence past it or the one
// before it. A stray access of either side up to kFenceBytes away faults at
// the instruction. A freed block keeps its address range, all of it out of
// reach, among the latest retired ones, so that a pointer kept into it
// faults too instead of reaching a newer block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "mx_host.h"

namespace mexhost {

inline constexpr std::size_t kFenceBytes = std::size_t{1} << 20;

struct FencedBlock {
  void* block = nullptr;
  std::size_t bytes = 0;
  std::uintptr_t start = 0;  // the mapping, fences and all
  std::size_t length = 0;
  std::uintptr_t pages = 0;  // its pages between the fences
  std::size_t pages_length = 0;
  bool retired = false;    // freed: its pages lost all access
  std::string retired_as;  // what it was, for an access after it was freed; empty: unnamed
};

struct FencedBlocks {
  std::map<std::uintptr_t, FencedBlock> by_start;
  std::deque<std::uintptr_t> retired;  // oldest first
  std::size_t retired_length = 0;
};

// A zero-filled block against the fence on that side; null when out of
// memory or of mappings.
void* allocate_fenced(std::size_t bytes, Fence fence);
// Retires block, when it is a fenced one (false otherwise).
bool release_fenced(void* block);
// The fenced block that starts at block, while it is live; or null.
const FencedBlock* live_fenced_block(const void* block);
// The fenced block, live or retired, whose mapping holds address; or null.
const FencedBlock* fenced_block_at(std::uintptr_t address);
// The block's pages can be read but not written, until it is freed.
void make_read_only(void* block);
// What a live fenced block was, said when a pointer kept into it is used
// after it was freed.
void name_retired(void* block, std::string what);

}  // namespace mexhost
