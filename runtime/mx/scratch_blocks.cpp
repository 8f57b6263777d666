#include "scratch_blocks.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "mx_host.h"

namespace mexhost {

namespace {

// A guard zone on each side of the block; the one before also keeps the
// user pointer 16-byte aligned.
constexpr std::size_t kHeader = 16;
constexpr std::size_t kGuard = 16;
constexpr unsigned char kGuardByte = 0xFD;

unsigned char* base_of(void* user) { return static_cast<unsigned char*>(user) - kHeader; }

bool zone_intact(const unsigned char* zone, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i)
    if (zone[i] != kGuardByte) return false;
  return true;
}

// Notes a write into either guard zone of the block.
void check_guards(void* user, std::size_t size, std::vector<std::string>& findings) {
  const std::string block = "a " + std::to_string(size) + "-byte scratch block from mxCalloc.";
  if (!zone_intact(base_of(user), kHeader)) findings.push_back("wrote before the start of " + block);
  if (!zone_intact(static_cast<unsigned char*>(user) + size, kGuard))
    findings.push_back("wrote past the end of " + block);
}

}  // namespace

ScratchBlocks::~ScratchBlocks() {
  for (auto& [user, size] : live_) std::free(base_of(user));
}

void* ScratchBlocks::allocate(std::size_t count, std::size_t size) {
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max() - kHeader - kGuard;
  if (size != 0 && count > kMax / size) raise("mxCalloc: the requested block size overflows.");
  std::size_t bytes = count * size;
  auto* base = static_cast<unsigned char*>(std::calloc(1, kHeader + bytes + kGuard));
  if (base == nullptr) raise("Out of memory: mxCalloc cannot allocate " + std::to_string(bytes) + " bytes.");
  void* user = base + kHeader;
  std::memset(base, kGuardByte, kHeader);
  std::memset(base + kHeader + bytes, kGuardByte, kGuard);
  live_.emplace(user, bytes);
  freed_.erase(user);
  return user;
}

void ScratchBlocks::release(void* user, std::vector<std::string>& findings) {
  auto it = live_.find(user);
  if (it == live_.end()) {
    findings.push_back(freed_.count(user) != 0 ? "freed the same scratch block twice with mxFree."
                                               : "passed mxFree a pointer that mxCalloc did not hand out.");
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
  return it->second;
}

std::size_t ScratchBlocks::take(void* user, std::vector<std::string>& findings) {
  auto it = live_.find(user);
  const std::size_t size = it->second;
  check_guards(user, size, findings);
  live_.erase(it);
  return size;
}

void ScratchBlocks::adopt(void* user, std::size_t size) {
  live_.emplace(user, size);
  freed_.erase(user);
}

void ScratchBlocks::free_taken(void* user) { std::free(base_of(user)); }

void ScratchBlocks::release_all(std::vector<std::string>& findings, bool report_leak) {
  std::size_t leaked_bytes = 0;
  for (auto& [user, size] : live_) {
    check_guards(user, size, findings);
    leaked_bytes += size;
    std::free(base_of(user));
  }
  if (report_leak && !live_.empty()) {
    findings.push_back("left " + std::to_string(live_.size()) + " scratch block" + (live_.size() == 1 ? "" : "s") +
                       " (" + std::to_string(leaked_bytes) + " bytes) from mxCalloc unfreed.");
  }
  live_.clear();
  freed_.clear();
}

void ScratchBlocks::abandon_all(std::vector<void*>& kept) {
  for (auto& [user, size] : live_) kept.push_back(base_of(user));
  live_.clear();
  freed_.clear();
}

}  // namespace mexhost
