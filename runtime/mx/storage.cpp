#include "storage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "array_state.h"
#include "mx_host.h"

namespace mexhost {

namespace {

// Large blocks come straight from the kernel: page aligned and zero without
// touching them, so a big result pays its page faults only where written.
// Below a few MiB the heap's recycled pages are cheaper: zeroing 512 KiB of
// them costs a tenth of the 128 page faults of a fresh mapping. A kept block
// is cheaper still: zeroing 128 MiB of warm pages takes about a quarter of
// the time that mapping and faulting in fresh huge pages does.
constexpr std::size_t kAlignment = 64;

std::size_t mapped_size(std::size_t bytes) {
  static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

void forget_kept(KeptBlocks& kept, std::size_t index) {
  kept.bytes -= kept.kept[index].mapped;
  for (std::size_t i = index + 1; i < kept.count; ++i) kept.kept[i - 1] = kept.kept[i];
  kept.kept[--kept.count] = KeptBlock{};
}

// Blocks kept unused for kKeptBlockSeconds go back; looked at only while
// some are kept, so small arrays do not read the clock.
void expire_kept_blocks() {
  if (array_state().kept_blocks.count != 0) release_kept_blocks(kKeptBlockSeconds);
}

void* take_kept(std::size_t mapped) {
  KeptBlocks& kept = array_state().kept_blocks;
  for (std::size_t i = kept.count; i-- > 0;) {
    if (kept.kept[i].mapped != mapped) continue;
    void* block = kept.kept[i].block;
    forget_kept(kept, i);
    return block;
  }
  return nullptr;
}

// Keeps a block as the latest, handing back the oldest as needed to stay
// within the limit; one larger than the limit goes straight back.
void keep(void* block, std::size_t mapped) {
  KeptBlocks& kept = array_state().kept_blocks;
  if (mapped > kKeptBytesLimit) {
    munmap(block, mapped);
    return;
  }
  while (kept.count == kept.kept.size() || kept.bytes + mapped > kKeptBytesLimit) {
    munmap(kept.kept[0].block, kept.kept[0].mapped);
    forget_kept(kept, 0);
  }
  kept.kept[kept.count++] = KeptBlock{block, mapped, std::chrono::steady_clock::now()};
  kept.bytes += mapped;
}

}  // namespace

void* allocate_zeroed(std::size_t bytes) {
  expire_kept_blocks();
  if (bytes >= kLargeBlockBytes) {
    const std::size_t mapped = mapped_size(bytes);
    if (void* block = take_kept(mapped)) return std::memset(block, 0, bytes);
    void* block = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    // Huge pages where the kernel allows them: one fault per 2 MiB instead of
    // per 4 KiB makes a fresh 128 MiB result about three times quicker to fill.
    madvise(block, mapped, MADV_HUGEPAGE);
    return block;
  }
  std::size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
  if (rounded == 0) rounded = kAlignment;
  void* block = std::aligned_alloc(kAlignment, rounded);
  if (block != nullptr) std::memset(block, 0, rounded);
  return block;
}

void release_zeroed(void* block, std::size_t bytes) {
  expire_kept_blocks();
  if (block == nullptr) return;
  if (bytes >= kLargeBlockBytes) {
    keep(block, mapped_size(bytes));
  } else {
    std::free(block);
  }
}

KeptBlocksInfo kept_blocks() {
  const KeptBlocks& kept = array_state().kept_blocks;
  return {kept.count, kept.bytes};
}

void release_kept_blocks(double unused_seconds) {
  KeptBlocks& kept = array_state().kept_blocks;
  const auto now = std::chrono::steady_clock::now();
  for (std::size_t i = kept.count; i-- > 0;) {
    if (std::chrono::duration<double>(now - kept.kept[i].since).count() < unused_seconds) continue;
    munmap(kept.kept[i].block, kept.kept[i].mapped);
    forget_kept(kept, i);
  }
}

}  // namespace mexhost
