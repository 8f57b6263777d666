// The instruction sets the array kernels are built for, and the one place
// that asks the CPU which of them it runs. Each kernel family keeps one table
// of its kernels, a row per instruction set, and takes the row of the best
// set this CPU runs through row_for, once per process.
//
// The environment variable MEXHOST_MAX_INSTRUCTION_SET (sse2, avx2 or
// avx512) caps the sets the kernels use: avx2 switches the AVX-512 kernels
// off, sse2 the AVX2 ones too. Unset, empty or any other value: no cap.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// Baseline first; a wider set runs everything a narrower one does.
enum class InstructionSet { sse2, avx2, avx512 };

inline constexpr const char* kInstructionSetLimitVariable = "MEXHOST_MAX_INSTRUCTION_SET";

const char* instruction_set_name(InstructionSet set);

// The set of that name (as instruction_set_name gives it); none for any other.
std::optional<InstructionSet> instruction_set_named(std::string_view name);

// Whether this CPU (and its operating system) runs the set.
bool cpu_runs(InstructionSet set);

// The cap MEXHOST_MAX_INSTRUCTION_SET sets now; none when it sets none.
std::optional<InstructionSet> instruction_set_limit();

// Every instruction set this CPU runs, up to the cap, baseline first; read
// afresh on each call.
std::vector<InstructionSet> available_instruction_sets();

// The widest of those; decided once per process, at its first call.
InstructionSet best_instruction_set();

// The row of a kernel table (rows with a member `set`, baseline first) for
// the given set, else for the widest set below it; the baseline row when
// none is below.
template <class Row, std::size_t count>
const Row& row_for(const Row (&table)[count], InstructionSet set) {
  const Row* found = &table[0];
  for (const Row& row : table)
    if (row.set <= set) found = &row;
  return *found;
}
