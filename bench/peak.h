// Throughput loops that measure one core's double-precision peak in each
// instruction set: a loop of separate multiplies and adds, and a fused
// multiply-add loop beside it (peak_loop.cpp).
#pragma once

#include <vector>

#include "cpu_features.h"

struct PeakLoop {
  InstructionSet set;
  bool fused;
  double flops_per_iteration;
  void (*run)(long iterations);
};

// The loops this CPU runs, baseline first.
std::vector<PeakLoop> available_peak_loops();
