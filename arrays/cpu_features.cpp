/*
 * Asks the CPU at run time which sets it runs and lists them in ascending order, so the last
 * element is the best.
 */
#include "cpu_features.h"

const char* instruction_set_name(InstructionSet set) {
  switch (set) {
    case InstructionSet::sse2: return "sse2";
    case InstructionSet::avx2: return "avx2";
    case InstructionSet::avx512: return "avx512";
  }
  return "unknown";
}

std::vector<InstructionSet> available_instruction_sets() {
  // Needed when a static constructor calls this before the runtime has gathered the CPU data.
  __builtin_cpu_init();
  std::vector<InstructionSet> sets{InstructionSet::sse2};
  if (__builtin_cpu_supports("avx2")) sets.push_back(InstructionSet::avx2);
  if (__builtin_cpu_supports("avx512f")) sets.push_back(InstructionSet::avx512);
  return sets;
}

InstructionSet best_instruction_set() {
  // back() always has an element, since sse2 is added unconditionally.
  static const InstructionSet best = available_instruction_sets().back();
  return best;
}
