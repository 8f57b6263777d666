#include "fenced_blocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "array_state.h"

namespace mexhost {

namespace {

// Retired blocks keep their address range until this many are retired, or
// they hold this much address space (no memory: their pages are dropped).
constexpr std::size_t kRetiredBlocks = 4096;
constexpr std::size_t kRetiredLength = std::size_t{16} << 30;
constexpr unsigned char kGuardByte = 0xFD;  // the slack of its pages, as in every guard zone (storage.cpp)

std::size_t page_size() {
  static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

FencedBlocks& blocks() { return array_state().fenced; }

FencedBlock* live_block(const void* block) {
  FencedBlocks& fenced = blocks();
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  auto it = fenced.by_start.upper_bound(address);
  if (it == fenced.by_start.begin()) return nullptr;
  --it;
  FencedBlock& f = it->second;
  return !f.retired && f.block == block ? &f : nullptr;
}

void forget_oldest_retired() {
  FencedBlocks& fenced = blocks();
  auto it = fenced.by_start.find(fenced.retired.front());
  fenced.retired.pop_front();
  munmap(reinterpret_cast<void*>(it->second.start), it->second.length);
  fenced.retired_length -= it->second.length;
  fenced.by_start.erase(it);
}

}  // namespace

void* allocate_fenced(std::size_t bytes, Fence fence) {
  const std::size_t page = page_size();
  const std::size_t pages_length = bytes == 0 ? page : (bytes + page - 1) / page * page;
  const std::size_t length = kFenceBytes + pages_length + kFenceBytes;
  void* mapping = mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  auto* pages = static_cast<unsigned char*>(mapping) + kFenceBytes;
  if (mprotect(pages, pages_length, PROT_READ | PROT_WRITE) != 0) {
    munmap(mapping, length);
    return nullptr;
  }
  // Against the fence past it, it ends where its pages do: aligned as far
  // as its size allows, as an array of any type of that size needs.
  unsigned char* block = fence == Fence::before ? pages : pages + pages_length - bytes;
  std::memset(pages, kGuardByte, static_cast<std::size_t>(block - pages));
  std::memset(block + bytes, kGuardByte, static_cast<std::size_t>(pages + pages_length - (block + bytes)));
  FencedBlock f;
  f.block = block;
  f.bytes = bytes;
  f.start = reinterpret_cast<std::uintptr_t>(mapping);
  f.length = length;
  f.pages = reinterpret_cast<std::uintptr_t>(pages);
  f.pages_length = pages_length;
  blocks().by_start.emplace(f.start, std::move(f));
  return block;
}

bool release_fenced(void* block) {
  FencedBlock* f = live_block(block);
  if (f == nullptr) return false;
  // A new mapping of no access over the old drops its pages and keeps the range.
  mmap(reinterpret_cast<void*>(f->start), f->length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED,
       -1, 0);
  f->retired = true;
  FencedBlocks& fenced = blocks();
  fenced.retired.push_back(f->start);
  fenced.retired_length += f->length;
  while (fenced.retired.size() > kRetiredBlocks || fenced.retired_length > kRetiredLength) forget_oldest_retired();
  return true;
}

const FencedBlock* live_fenced_block(const void* block) { return live_block(block); }

const FencedBlock* fenced_block_at(std::uintptr_t address) {
  const FencedBlocks& fenced = blocks();
  auto it = fenced.by_start.upper_bound(address);
  if (it == fenced.by_start.begin()) return nullptr;
  --it;
  return address < it->second.start + it->second.length ? &it->second : nullptr;
}

void make_read_only(void* block) {
  if (FencedBlock* f = live_block(block)) mprotect(reinterpret_cast<void*>(f->pages), f->pages_length, PROT_READ);
}

void name_retired(void* block, std::string what) {
  if (FencedBlock* f = live_block(block)) f->retired_as = std::move(what);
}

}  // namespace mexhost
