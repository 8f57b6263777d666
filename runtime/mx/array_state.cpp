#include "array_state.h"

#include "mx_host.h"

#include "array.h"

namespace mexhost {

ArrayState::~ArrayState() {
  for (mxArray* a : retired) delete a;
  release_kept_blocks();
}

ArrayState& array_state() {
  static ArrayState state;
  return state;
}

void reset_array_state() {
  ArrayState& state = array_state();
  while (state.depth != 0) {
    if (call_open()) {
      abort_call();
    } else {
      resume_call();
    }
  }
  std::vector<std::string> ignored;
  array_state().host_scratch.release_all(ignored, nullptr);
}

}  // namespace mexhost
