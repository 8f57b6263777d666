// Scratch blocks handed out by mxMalloc, mxCalloc and mxRealloc, each between
// the guard zones of every data block (storage.h), so that a write just
// before or past it is seen when the block is freed, or when its call ends.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace mexhost {

struct ScratchBlock {
  std::size_t size;
  const char* made_by;  // the host function that handed it out, for the reports
};

class ScratchBlocks {
 public:
  ScratchBlocks() = default;
  ScratchBlocks(const ScratchBlocks&) = delete;
  ScratchBlocks& operator=(const ScratchBlocks&) = delete;
  ~ScratchBlocks();

  // A zero-filled block; made_by names the host function that hands it out
  // (a string that lives as long as the program). Raises on overflow or out
  // of memory.
  void* allocate(std::size_t count, std::size_t size, const char* made_by);
  // Frees a block; notes a foreign or repeated free, or an overrun, in findings.
  void release(void* user, std::vector<std::string>& findings);
  // Frees every block left, and those retired; notes overruns in findings, and
  // the leak in leaks unless that is null.
  void release_all(std::vector<std::string>& findings, std::vector<std::string>* leaks);
  // Forgets every block without reading or freeing it; adds each to kept.
  void abandon_all(std::vector<void*>& kept);
  // Every block, as it is, becomes other's.
  void give_all_to(ScratchBlocks& other);

  // Notes an overrun of any block in findings, and fills its zones again.
  void check_all(std::vector<std::string>& findings);

  std::optional<std::size_t> size_of(void* user) const;
  const ScratchBlock* find(const void* user)
      const;  // the block, or null when it is not one of these  // the block's size; none when it is not one of these
  // Hands a block of these to a new owner, which frees it with
  // release_zeroed (or gives it to another set with adopt); notes an overrun
  // in findings.
  ScratchBlock take(void* user, std::vector<std::string>& findings);
  void adopt(void* user, ScratchBlock block);
  // A taken block of size bytes its owner gave up while the plug-in may
  // still write into it: freed with the others at release_all.
  void retire(void* user, std::size_t size);

 private:
  std::unordered_map<void*, ScratchBlock> live_;        // user pointer -> block
  std::unordered_set<void*> freed_;                     // freed during this life, to tell a double free
  std::vector<std::pair<void*, std::size_t>> retired_;  // taken blocks given back by retire, with their sizes
};

}  // namespace mexhost
