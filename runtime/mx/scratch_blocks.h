// Scratch blocks handed out by mxCalloc, each with a guard zone behind it so
// that a write past the end is seen when the block is freed.
#pragma once

#include <cstddef>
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

 private:
  std::unordered_map<void*, std::size_t> live_;  // user pointer -> size
  std::unordered_set<void*> freed_;              // freed during this life, to tell a double free
};

}  // namespace mexhost
