#include "cpu_features.h"

#include <cstdlib>

namespace {

constexpr InstructionSet kEverySet[] = {InstructionSet::sse2, InstructionSet::avx2, InstructionSet::avx512};

}  // namespace

const char* instruction_set_name(InstructionSet set) {
  switch (set) {
    case InstructionSet::sse2: return "sse2";
    case InstructionSet::avx2: return "avx2";
    case InstructionSet::avx512: return "avx512";
  }
  return "unknown";
}

std::optional<InstructionSet> instruction_set_named(std::string_view name) {
  for (InstructionSet set : kEverySet)
    if (name == instruction_set_name(set)) return set;
  return std::nullopt;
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

std::optional<InstructionSet> instruction_set_limit() {
  const char* value = std::getenv(kInstructionSetLimitVariable);
  return value == nullptr ? std::nullopt : instruction_set_named(value);
}

std::vector<InstructionSet> available_instruction_sets() {
  const std::optional<InstructionSet> limit = instruction_set_limit();
  std::vector<InstructionSet> sets;
  for (InstructionSet set : kEverySet)
    if (cpu_runs(set) && (!limit || set <= *limit)) sets.push_back(set);
  return sets;
}

InstructionSet best_instruction_set() {
  static const InstructionSet best = available_instruction_sets().back();
  return best;
}
