// Scratch memory of the array interface, tracked per call.
#include <string>
#include <vector>

#include "call_context.h"
#include "mx.h"

extern "C" {

void* mxCalloc(size_t n, size_t size) { return mexhost::scratch_blocks().allocate(n, size); }

void mxFree(void* ptr) {
  if (ptr == nullptr) return;
  std::vector<std::string> findings;
  mexhost::scratch_blocks().release(ptr, findings);
  for (std::string& f : findings) mexhost::note_finding(std::move(f));
}

}  // extern "C"
