// libmx's process-wide state, all in one place: which arrays exist, the
// plug-in call now running, and the scratch blocks taken outside any call.
// libmex keeps the rest of the host's state (host_state.h there).
#pragma once

#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include "mx.h"
#include "scratch_blocks.h"

namespace mexhost {

struct CallContext {
  bool open = false;
  std::vector<mxArray*> created;  // what the open call made; capacity kept from call to call
  std::vector<std::string> findings;
  ScratchBlocks scratch;
};

struct ArrayState {
  // Every array that exists, so that a stale or made-up handle is refused
  // instead of being read.
  std::unordered_set<const mxArray*> live_arrays;
  // The headers of the latest destroyed arrays wait here before their memory
  // is reused, so that a handle kept past its array's end is refused instead
  // of naming a newer array at the same address.
  std::array<mxArray*, 4096> retired{};
  std::size_t next_retired = 0;
  CallContext call;
  ScratchBlocks host_scratch;  // mxCalloc outside a plug-in call

  ArrayState() = default;
  ArrayState(const ArrayState&) = delete;
  ArrayState& operator=(const ArrayState&) = delete;
  ~ArrayState();
};

ArrayState& array_state();

}  // namespace mexhost
