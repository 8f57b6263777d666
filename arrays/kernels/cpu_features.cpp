#include "cpu_features.h"

const char* instruction_set_name(InstructionSet set) {
  switch (set) {
    case InstructionSet::sse2: return "sse2";
    case InstructionSet::avx2: return "avx2";
    case InstructionSet::avx512: return "avx512";
  }
  return "unknown";
}

bool cpu_runs(InstructionSet set) {
  __builtin_cpu_init();
  switch (set) {
    case InstructionSet::sse2: return true;  // every x86-64 CPU
    case InstructionSet::avx2: return __builtin_cpu_supports("avx2");
    case InstructionSet::avx512: return __builtin_cpu_supports("avx512f");
  }
  return false;
}

std::vector<InstructionSet> available_instruction_sets() {
  std::vector<InstructionSet> sets;
  for (InstructionSet set : {InstructionSet::sse2, InstructionSet::avx2, InstructionSet::avx512})
    if (cpu_runs(set)) sets.push_back(set);
  return sets;
}

InstructionSet best_instruction_set() {
  static const InstructionSet best = available_instruction_sets().back();
  return best;
}
