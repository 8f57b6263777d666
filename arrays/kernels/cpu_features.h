// The instruction sets the array kernels are built for, and the one place
// that asks the CPU which of them it runs. Each kernel family keeps one table
// of its kernels, a row per instruction set, and takes the row of the best
// set this CPU runs through best_row, once per process.
#pragma once

#include <cstddef>
#include <vector>

// Baseline first; a wider set runs everything a narrower one does.
enum class InstructionSet { sse2, avx2, avx512 };

const char* instruction_set_name(InstructionSet set);

// Whether this CPU (and its operating system) runs the set.
bool cpu_runs(InstructionSet set);

// Every instruction set this CPU runs, baseline first.
std::vector<InstructionSet> available_instruction_sets();

// The widest set this CPU runs; decided once per process.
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
