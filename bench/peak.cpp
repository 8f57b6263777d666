/*
 * Pairs each instruction set with its two loops by expanding instruction_sets.def, then lists
 * those this CPU can run, the separate loop before the fused one.
 */
#include "peak.h"

#include "instruction_set_peaks.h"

namespace {

struct PeakLoops {
  void (*separate)(long iterations);
  void (*fused)(long iterations);
};

// In the order of the sets.
constexpr PeakLoops kPeakLoops[] = {
#define INSTRUCTION_SET(name, ...) {peak_separate_##name, peak_fused_##name},
#include "instruction_sets.def"
#undef INSTRUCTION_SET
};

}  // namespace

std::vector<PeakLoop> available_peak_loops() {
  __builtin_cpu_init();
  const bool fma = __builtin_cpu_supports("fma");
  std::vector<PeakLoop> loops;
  for (InstructionSet set : available_instruction_sets()) {
    const PeakLoops& row = kPeakLoops[static_cast<std::size_t>(set)];
    const std::size_t vector_bytes = instruction_set_row(set).vector_bytes;
    // The 12 must equal kChains in peak_loop.cpp; each chain does one multiply and one add per
    // lane, so 32-byte vectors give 12 * 2 * 4 = 96.
    const double flops = 12.0 * 2.0 * double(vector_bytes / sizeof(double));
    loops.push_back({set, false, flops, row.separate});
    // The reference library's kernel of a 128-bit set does not fuse.
    if (fma && vector_bytes >= 32) loops.push_back({set, true, flops, row.fused});
  }
  return loops;
}
