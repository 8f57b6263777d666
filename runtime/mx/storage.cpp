#include "storage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "array_state.h"
#include "call_context.h"
#include "fenced_blocks.h"
#include "mx_host.h"

namespace mexhost {

namespace {

// Large blocks come straight from the kernel: page aligned and zero without
// touching them, so a big result pays its page faults only where written.
// Below a few MiB the heap's recycled pages are cheaper: zeroing 512 KiB of
// them costs a tenth of the 128 page faults of a fresh mapping. A kept block
// is cheaper still: zeroing 128 MiB of warm pages takes about a quarter of
// the time that mapping and faulting in fresh huge pages does.
//
// A small block is the middle of a heap block of kGuardBytes, the block
// rounded up to kAlignment, and kGuardBytes; a large one the middle of a
// mapping of a page, its pages, and a page. The rest is guard zone, filled
// with kGuardByte.
constexpr std::size_t kAlignment = 64;
constexpr unsigned char kGuardByte = 0xFD;

std::size_t page_size() {
  static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

std::size_t mapped_size(std::size_t bytes) { return (bytes + page_size() - 1) / page_size() * page_size(); }

std::size_t rounded_size(std::size_t bytes) { return (bytes + kAlignment - 1) / kAlignment * kAlignment; }

bool is_large(std::size_t bytes) { return bytes >= kLargeBlockBytes; }

// The guard zones of a block: before it, and from its end on.
struct Zones {
  unsigned char* before;
  std::size_t before_bytes;
  unsigned char* past;
  std::size_t past_bytes;
};

Zones zones_of(void* block, std::size_t bytes) {
  auto* start = static_cast<unsigned char*>(block);
  const std::size_t front = is_large(bytes) ? page_size() : kGuardBytes;
  const std::size_t end = is_large(bytes) ? mapped_size(bytes) + page_size() : rounded_size(bytes) + kGuardBytes;
  return {start - front, front, start + bytes, end - bytes};
}

// A fenced block's zones are the slack of its pages, before it or past it.
Zones fenced_zones(const FencedBlock& f) {
  auto* block = static_cast<unsigned char*>(f.block);
  auto* pages = reinterpret_cast<unsigned char*>(f.pages);
  return {pages, static_cast<std::size_t>(block - pages), block + f.bytes,
          static_cast<std::size_t>(pages + f.pages_length - (block + f.bytes))};
}

void fill_zones(const Zones& z) {
  std::memset(z.before, kGuardByte, z.before_bytes);
  std::memset(z.past, kGuardByte, z.past_bytes);
}

// The first and last bytes of a zone that are not kGuardByte, as offsets
// from origin, the zone filled again.
GuardWrite written_in(unsigned char* zone, std::size_t bytes, const unsigned char* origin) {
  static const std::array<unsigned char, 16384> pattern = [] {
    std::array<unsigned char, 16384> p;
    p.fill(kGuardByte);
    return p;
  }();
  GuardWrite w;
  if (bytes <= pattern.size() && std::memcmp(zone, pattern.data(), bytes) == 0) return w;
  for (std::size_t i = 0; i < bytes; ++i) {
    if (zone[i] == kGuardByte) continue;
    const std::ptrdiff_t offset = zone + i - origin;
    if (!w.seen) w.first = offset;
    w.seen = true;
    w.last = offset;
    zone[i] = kGuardByte;
  }
  return w;
}

// A large block's mapping, guard pages and all, back to the system.
void unmap(void* block, std::size_t mapped) {
  munmap(static_cast<unsigned char*>(block) - page_size(), mapped + 2 * page_size());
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
    unmap(block, mapped);
    return;
  }
  while (kept.count == kept.kept.size() || kept.bytes + mapped > kKeptBytesLimit) {
    unmap(kept.kept[0].block, kept.kept[0].mapped);
    forget_kept(kept, 0);
  }
  kept.kept[kept.count++] = KeptBlock{block, mapped, std::chrono::steady_clock::now()};
  kept.bytes += mapped;
}

}  // namespace

void* allocate_zeroed(std::size_t bytes) {
  if (bytes > std::numeric_limits<std::size_t>::max() / 2) return nullptr;  // no room, guard zones and all
  if (const Fence fence = fence_of_new_blocks(); fence != Fence::none) return allocate_fenced(bytes, fence);
  expire_kept_blocks();
  if (is_large(bytes)) {
    const std::size_t mapped = mapped_size(bytes);
    void* block = take_kept(mapped);
    if (block != nullptr) {
      std::memset(block, 0, bytes);
    } else {
      void* mapping =
          mmap(nullptr, mapped + 2 * page_size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (mapping == MAP_FAILED) return nullptr;
      // Huge pages where the kernel allows them: one fault per 2 MiB instead of
      // per 4 KiB makes a fresh 128 MiB result about three times quicker to fill.
      madvise(mapping, mapped + 2 * page_size(), MADV_HUGEPAGE);
      block = static_cast<unsigned char*>(mapping) + page_size();
    }
    fill_zones(zones_of(block, bytes));
    return block;
  }
  auto* start = static_cast<unsigned char*>(std::aligned_alloc(kAlignment, rounded_size(bytes) + 2 * kGuardBytes));
  if (start == nullptr) return nullptr;
  void* block = start + kGuardBytes;
  std::memset(block, 0, bytes);
  fill_zones(zones_of(block, bytes));
  return block;
}

namespace {

// A lent block (lend_data) is the lender's: it has no guard zones, and it
// is never freed here. Forgets one lending of it; false when it is none.
bool forget_lent(const void* block) {
  std::unordered_multiset<const void*>& lent = array_state().lent_blocks;
  if (lent.empty()) return false;
  auto found = lent.find(block);
  if (found == lent.end()) return false;
  lent.erase(found);
  return true;
}

}  // namespace

void release_zeroed(void* block, std::size_t bytes) {
  expire_kept_blocks();
  if (block == nullptr || forget_lent(block)) return;
  if (!array_state().fenced.by_start.empty() && release_fenced(block)) return;
  if (is_large(bytes)) {
    keep(block, mapped_size(bytes));
  } else {
    std::free(allocation_of(block, bytes));
  }
}

void* allocation_of(void* block, std::size_t bytes) {
  if (!array_state().fenced.by_start.empty() && live_fenced_block(block) != nullptr) return block;  // not the heap's
  return zones_of(block, bytes).before;
}

GuardWrites check_guard_zones(void* block, std::size_t bytes) {
  const std::unordered_multiset<const void*>& lent = array_state().lent_blocks;
  if (!lent.empty() && lent.count(block) != 0) return {};
  Zones z = zones_of(block, bytes);
  if (!array_state().fenced.by_start.empty())
    if (const FencedBlock* f = live_fenced_block(block)) z = fenced_zones(*f);
  const auto* origin = static_cast<const unsigned char*>(block);
  return {written_in(z.before, z.before_bytes, origin), written_in(z.past, z.past_bytes, origin)};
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
    unmap(kept.kept[i].block, kept.kept[i].mapped);
    forget_kept(kept, i);
  }
}

}  // namespace mexhost
