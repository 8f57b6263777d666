/*
 * Keeps the record of scratch blocks by address: live ones with their size and maker, addresses
 * already freed, and retired blocks that only wait for release. A block enters through allocate or
 * adopt and leaves through release, take or one of the bulk operations. Its guard zones are
 * checked on release, on take and in release_all, before the memory goes or changes hands. Misuse
 * found on the way is added to the caller's findings as text, while a failed allocation raises.
 */
#include "scratch_blocks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "guard_zones.h"
#include "mx_host.h"
#include "storage.h"

namespace mexhost {

namespace {

// Notes a write into either guard zone of the block.
void check_guards(void* user, const ScratchBlock& block, std::vector<std::string>& findings) {
  note_guard_writes(user, block.size, "a " + std::to_string(block.size) + "-byte scratch block from " + block.made_by,
                    findings);
}

// "mxMalloc", "mxCalloc and mxMalloc", "mxCalloc, mxMalloc and mxRealloc": each once, in alphabetical order.
std::string listed(std::vector<const char*> names) {
  std::sort(names.begin(), names.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // With three names the second follows a comma and the last follows "and"; with two there is
    // only the "and".
    if (i != 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace

// Frees what is left without checking guards or reporting leaks; release_all must run first if
// those are wanted.
ScratchBlocks::~ScratchBlocks() {
  for (auto& [user, block] : live_) release_zeroed(user, block.size);
  for (auto [user, size] : retired_) release_zeroed(user, size);
}

void* ScratchBlocks::allocate(std::size_t count, std::size_t size, const char* made_by) {
  // Dividing avoids the overflow being tested for: with a 64-bit size_t, 2^61 elements of 16 bytes
  // exceed the limit of 2^60 - 1 and raise. A size of zero skips the division.
  if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size)
    raise(std::string(made_by) + ": the requested block size overflows.");
  std::size_t bytes = count * size;
  void* user = allocate_zeroed(bytes);
  if (user == nullptr)
    raise("Out of memory: " + std::string(made_by) + " cannot allocate " + std::to_string(bytes) + " bytes.");
  live_.emplace(user, ScratchBlock{bytes, made_by});
  // The allocator may hand out an address again, and a stale entry here would make a later free
  // look like a second one.
  freed_.erase(user);
  return user;
}

void ScratchBlocks::release(void* user, std::vector<std::string>& findings) {
  auto it = live_.find(user);
  if (it == live_.end()) {
    findings.push_back(freed_.count(user) != 0 ? "freed the same scratch block twice with mxFree."
                                               : "passed mxFree a pointer that mxMalloc, mxCalloc or mxRealloc did "
                                                 "not hand out.");
    return;
  }
  check_guards(user, it->second, findings);
  // Copied out because erasing the entry ends the life of what the iterator points to.
  const std::size_t size = it->second.size;
  live_.erase(it);
  freed_.insert(user);
  release_zeroed(user, size);
}

// Frees nothing and keeps no memory of what it noted, so a damaged block is noted again at the
// next check.
void ScratchBlocks::check_all(std::vector<std::string>& findings) {
  for (auto& [user, block] : live_) check_guards(user, block, findings);
}

std::optional<std::size_t> ScratchBlocks::size_of(void* user) const {
  auto it = live_.find(user);
  if (it == live_.end()) return std::nullopt;
  return it->second.size;
}

// The pointer is into the live record and holds only until that block is released, taken or
// cleared.
const ScratchBlock* ScratchBlocks::find(const void* user) const {
  auto it = live_.find(const_cast<void*>(user));
  return it == live_.end() ? nullptr : &it->second;
}

// The block must be live here, which callers establish with size_of or scratch_holding; the lookup
// is not tested. The memory stays allocated and passes to the caller, and the address is not
// marked as freed.
ScratchBlock ScratchBlocks::take(void* user, std::vector<std::string>& findings) {
  auto it = live_.find(user);
  const ScratchBlock block = it->second;
  check_guards(user, block, findings);
  live_.erase(it);
  return block;
}

void ScratchBlocks::adopt(void* user, ScratchBlock block) {
  live_.emplace(user, block);
  freed_.erase(user);
}

// The block gets no guard check and never counts as a leak; it is just held until the set lets go
// of its memory.
void ScratchBlocks::retire(void* user, std::size_t size) { retired_.emplace_back(user, size); }

void ScratchBlocks::release_all(std::vector<std::string>& findings, std::vector<std::string>* leaks) {
  std::size_t leaked_bytes = 0;
  std::vector<const char*> makers;
  for (auto& [user, block] : live_) {
    check_guards(user, block, findings);
    leaked_bytes += block.size;
    const char* made_by = block.made_by;
    // Compared by text, since equal literals need not share an address.
    if (std::none_of(makers.begin(), makers.end(), [made_by](const char* m) { return std::strcmp(m, made_by) == 0; }))
      makers.push_back(made_by);
    release_zeroed(user, block.size);
  }
  // Must come before the clear, which would lose the count. Two mxMalloc blocks of 16 and 8 bytes
  // read "left 2 scratch blocks (24 bytes) from mxMalloc unfreed."
  if (leaks != nullptr && !live_.empty()) {
    leaks->push_back("left " + std::to_string(live_.size()) + " scratch block" + (live_.size() == 1 ? "" : "s") + " (" +
                     std::to_string(leaked_bytes) + " bytes) from " + listed(makers) + " unfreed.");
  }
  for (auto [user, size] : retired_) release_zeroed(user, size);
  live_.clear();
  freed_.clear();
  retired_.clear();
}

// Frees nothing: the underlying allocations go to kept, whose holder answers for them from then
// on.
void ScratchBlocks::abandon_all(std::vector<void*>& kept) {
  for (auto& [user, block] : live_) kept.push_back(allocation_of(user, block.size));
  for (auto [user, size] : retired_) kept.push_back(allocation_of(user, size));
  live_.clear();
  freed_.clear();
  retired_.clear();
}

void ScratchBlocks::give_all_to(ScratchBlocks& other) {
  other.live_.merge(live_);
  // These entries are copied, not moved, so the clear below is what stops both sets from releasing
  // the same blocks.
  other.retired_.insert(other.retired_.end(), retired_.begin(), retired_.end());
  live_.clear();
  freed_.clear();
  retired_.clear();
}

}  // namespace mexhost
