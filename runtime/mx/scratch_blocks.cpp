#include "scratch_blocks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "mx_host.h"

namespace mexhost {

namespace {

// A guard zone on each side of the block: bytes -64 to -1 before it, and
// its end (byte size, 0 bytes past) to 64 bytes past it. The one before also
// keeps the user pointer as aligned as the heap's; the one past is rounded
// up to a whole 16 bytes.
constexpr std::size_t kGuardReach = 64;
constexpr std::size_t kHeader = kGuardReach;
constexpr std::size_t kTrailer = kGuardReach + 16;
constexpr unsigned char kGuardByte = 0xFD;

unsigned char* base_of(void* user) { return static_cast<unsigned char*>(user) - kHeader; }

bool zone_intact(const unsigned char* zone, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i)
    if (zone[i] != kGuardByte) return false;
  return true;
}

// Notes a write into either guard zone of the block.
void check_guards(void* user, const ScratchBlock& block, std::vector<std::string>& findings) {
  const std::string what = "a " + std::to_string(block.size) + "-byte scratch block from " + block.made_by + ".";
  if (!zone_intact(base_of(user), kHeader)) findings.push_back("wrote before the start of " + what);
  if (!zone_intact(static_cast<unsigned char*>(user) + block.size, kTrailer))
    findings.push_back("wrote past the end of " + what);
}

// "mxMalloc", "mxCalloc and mxMalloc", "mxCalloc, mxMalloc and mxRealloc": each once, in alphabetical order.
std::string listed(std::vector<const char*> names) {
  std::sort(names.begin(), names.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i != 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace

ScratchBlocks::~ScratchBlocks() {
  for (auto& [user, block] : live_) std::free(base_of(user));
  for (void* user : retired_) free_taken(user);
}

void* ScratchBlocks::allocate(std::size_t count, std::size_t size, const char* made_by) {
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max() - kHeader - kTrailer;
  if (size != 0 && count > kMax / size) raise(std::string(made_by) + ": the requested block size overflows.");
  std::size_t bytes = count * size;
  auto* base = static_cast<unsigned char*>(std::calloc(1, kHeader + bytes + kTrailer));
  if (base == nullptr)
    raise("Out of memory: " + std::string(made_by) + " cannot allocate " + std::to_string(bytes) + " bytes.");
  void* user = base + kHeader;
  std::memset(base, kGuardByte, kHeader);
  std::memset(base + kHeader + bytes, kGuardByte, kTrailer);
  live_.emplace(user, ScratchBlock{bytes, made_by});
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
  live_.erase(it);
  freed_.insert(user);
  std::free(base_of(user));
}

std::optional<std::size_t> ScratchBlocks::size_of(void* user) const {
  auto it = live_.find(user);
  if (it == live_.end()) return std::nullopt;
  return it->second.size;
}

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

void ScratchBlocks::free_taken(void* user) { std::free(base_of(user)); }

void ScratchBlocks::retire(void* user) { retired_.push_back(user); }

void ScratchBlocks::release_all(std::vector<std::string>& findings, std::vector<std::string>* leaks) {
  std::size_t leaked_bytes = 0;
  std::vector<const char*> makers;
  for (auto& [user, block] : live_) {
    check_guards(user, block, findings);
    leaked_bytes += block.size;
    const char* made_by = block.made_by;
    if (std::none_of(makers.begin(), makers.end(), [made_by](const char* m) { return std::strcmp(m, made_by) == 0; }))
      makers.push_back(made_by);
    std::free(base_of(user));
  }
  if (leaks != nullptr && !live_.empty()) {
    leaks->push_back("left " + std::to_string(live_.size()) + " scratch block" + (live_.size() == 1 ? "" : "s") + " (" +
                     std::to_string(leaked_bytes) + " bytes) from " + listed(makers) + " unfreed.");
  }
  for (void* user : retired_) free_taken(user);
  live_.clear();
  freed_.clear();
  retired_.clear();
}

void ScratchBlocks::abandon_all(std::vector<void*>& kept) {
  for (auto& [user, block] : live_) kept.push_back(base_of(user));
  for (void* user : retired_) kept.push_back(base_of(user));
  live_.clear();
  freed_.clear();
  retired_.clear();
}

}  // namespace mexhost
