// The instruction sets the array kernels are built for, and the one place
// that picks the best this CPU runs. Kernels are compiled per instruction
// set with target attributes, so the binary stays portable.
#pragma once

#include <vector>

enum class InstructionSet { sse2, avx2, avx512 };

const char* instruction_set_name(InstructionSet set);

// Every instruction set this CPU (and its operating system) can run, baseline first.
std::vector<InstructionSet> available_instruction_sets();

// The widest of them; decided once per process.
InstructionSet best_instruction_set();
