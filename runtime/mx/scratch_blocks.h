// Scratch blocks handed out by mxCalloc, each between two guard zones so
// that a write just before or past it is seen when the block is freed, or
// when its call ends.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace mexhost {

class ScratchBlocks {
 public:
  ScratchBlocks() = default;
  ScratchBlocks(const ScratchBlocks&) = delete;
  ScratchBlocks& operator=(const ScratchBlocks&) = delete;
  ~ScratchBlocks();

  void* allocate(std::size_t count, std::size_t size);  // raises on overflow or out of memory
  // Frees a block; notes a foreign or repeated free, or an overrun, in findings.
  void release(void* user, std::vector<std::string>& findings);
  // Frees every block left; notes overruns, and the leak when report_leak.
  void release_all(std::vector<std::string>& findings, bool report_leak);
  // Forgets every block without reading or freeing it; adds each to kept.
  void abandon_all(std::vector<void*>& kept);

  std::optional<std::size_t> size_of(void* user) const;  // the block's size; none when it is not one of these
  // Hands a block of these to a new owner, which frees it with free_taken
  // (or gives it to another set with adopt); notes an overrun in findings.
  std::size_t take(void* user, std::vector<std::string>& findings);
  void adopt(void* user, std::size_t size);
  static void free_taken(void* user);

 private:
  std::unordered_map<void*, std::size_t> live_;  // user pointer -> size
  std::unordered_set<void*> freed_;              // freed during this life, to tell a double free
};

}  // namespace mexhost
