/*
 * Filters the table of sets by what the CPU reports and by the environment's cap, then keeps the
 * last one left. The list is rebuilt on each call, but the best set is fixed at its first use.
 */
#include "cpu_features.h"

#include <cstdlib>

const InstructionSetRow& instruction_set_row(InstructionSet set) {
  return kInstructionSets[static_cast<std::size_t>(set)];
}

const char* instruction_set_name(InstructionSet set) { return instruction_set_row(set).name; }

std::optional<InstructionSet> instruction_set_named(std::string_view name) {
  for (const InstructionSetRow& row : kInstructionSets)
    if (name == row.name) return row.set;
  return std::nullopt;
}

bool cpu_runs(InstructionSet set) {
  __builtin_cpu_init();
  switch (set) {
// __builtin_cpu_supports takes only a string literal, so each set gets its own case instead of a
// loop over the table.
#define INSTRUCTION_SET(name, feature, ...) \
  case InstructionSet::name:                \
    return __builtin_cpu_supports(feature);
#include "instruction_sets.def"
#undef INSTRUCTION_SET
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
  // Sets compare by their order in the enum: a cap of avx2 keeps sse2 and avx2 and drops avx512.
  for (const InstructionSetRow& row : kInstructionSets)
    if (cpu_runs(row.set) && (!limit || row.set <= *limit)) sets.push_back(row.set);
  return sets;
}

InstructionSet best_instruction_set() {
  static const InstructionSet best = available_instruction_sets().back();
  return best;
}
