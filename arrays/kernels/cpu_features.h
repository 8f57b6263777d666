// The instruction sets the array kernels are built for (the rows of
// instruction_sets.def), and the one place that asks the CPU which of them it
// runs. Each kernel family keeps one table of its kernels, made from the same
// rows, and takes the kernel of the best set this CPU runs once per process.
//
// The environment variable MEXHOST_MAX_INSTRUCTION_SET (a set's name: sse2,
// avx2, avx512) caps the sets the kernels use: avx2 switches the AVX-512
// kernels off, sse2 the AVX2 ones too. Unset, empty or any other value: no cap.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// Baseline first; a wider set runs everything a narrower one does.
enum class InstructionSet {
#define INSTRUCTION_SET(name, ...) name,
#include "instruction_sets.def"
#undef INSTRUCTION_SET
};

// What the table says of each set besides its name, in the table's order.
struct InstructionSetRow {
  InstructionSet set;
  const char* name;
  std::size_t vector_bytes;
  const char* reference_kernel;
};
inline constexpr InstructionSetRow kInstructionSets[] = {
#define INSTRUCTION_SET(name, feature, flags, vector_bytes, reference_kernel) \
  {InstructionSet::name, #name, vector_bytes, reference_kernel},
#include "instruction_sets.def"
#undef INSTRUCTION_SET
};

inline constexpr const char* kInstructionSetLimitVariable = "MEXHOST_MAX_INSTRUCTION_SET";

const InstructionSetRow& instruction_set_row(InstructionSet set);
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
