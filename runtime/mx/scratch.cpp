// Scratch memory of the array interface, tracked per call; blocks a plug-in
// made persistent live in a set of their own until freed.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "array.h"
#include "array_state.h"
#include "call_context.h"
#include "mx.h"
#include "mx_host.h"

namespace mexhost {

// Looks in the open call's blocks first, then in the persistent ones. The set itself is returned,
// so that a caller frees, sizes or regrows the block where it is recorded; null means neither set
// has it.
ScratchBlocks* scratch_holding(void* block) {
  ScratchBlocks& current = scratch_blocks();
  if (current.size_of(block)) return &current;
  ScratchBlocks& persistent = array_state().persistent_scratch;
  if (persistent.size_of(block)) return &persistent;
  return nullptr;
}

// Moves the block's record from the call's set to the persistent one; its address, contents, size
// and maker stay the same, so the plug-in's pointers remain good. Asking again for a block already
// moved does nothing.
void make_memory_persistent(void* block) {
  ScratchBlocks& current = scratch_blocks();
  if (!call_open() || !current.size_of(block)) {
    if (array_state().persistent_scratch.size_of(block)) return;  // already persistent
    raise("mexMakeMemoryPersistent was given memory that is not a scratch block of this call.");
  }
  std::vector<std::string> findings;
  const ScratchBlock taken = current.take(block, findings);
  for (std::string& f : findings) note_finding(std::move(f));
  array_state().persistent_scratch.adopt(block, taken);
}

}  // namespace mexhost

namespace {

void release(void* ptr) {
  std::vector<std::string> findings;
  mexhost::ScratchBlocks* holder = mexhost::scratch_holding(ptr);
  // Tried only when no scratch set holds the block: it may be a part of an array that the plug-in
  // is replacing. The test for array data must come second, or a permitted replacement would be
  // noted as misuse.
  if (holder == nullptr && mexhost::free_replaced_part(ptr)) return;
  if (holder == nullptr && mexhost::array_holding(ptr) != nullptr) {
    mexhost::note_finding("passed mxFree the data block of an array, which the array owns; it was left in place.");
    return;
  }
  (holder != nullptr ? *holder : mexhost::scratch_blocks()).release(ptr, findings);
  for (std::string& f : findings) mexhost::note_finding(std::move(f));
}

}  // namespace

extern "C" {

void* mxMalloc(size_t n) {
  mexhost::enter_interface("mxMalloc");
  return mexhost::scratch_blocks().allocate(n, 1, "mxMalloc");
}

void* mxCalloc(size_t n, size_t size) {
  mexhost::enter_interface("mxCalloc");
  return mexhost::scratch_blocks().allocate(n, size, "mxCalloc");
}

void* mxRealloc(void* ptr, size_t n) {
  mexhost::enter_interface("mxRealloc");
  if (ptr == nullptr) return mxMalloc(n);
  mexhost::ScratchBlocks* holder = mexhost::scratch_holding(ptr);
  if (holder == nullptr) return mexhost::reallocate_array_data(ptr, n);
  const size_t old_size = *holder->size_of(ptr);
  // Allocated in the set that held the old block, so a persistent block stays persistent when it
  // grows. The old one is released only after the copy, which takes the smaller size: 8 bytes when
  // going from 8 to 32 or from 32 to 8.
  void* grown = holder->allocate(n, 1, "mxRealloc");
  std::memcpy(grown, ptr, std::min(old_size, n));
  release(ptr);
  return grown;
}

void mxFree(void* ptr) {
  mexhost::enter_interface("mxFree");
  if (ptr != nullptr) release(ptr);
}

}  // extern "C"
