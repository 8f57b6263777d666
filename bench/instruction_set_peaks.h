// The peak loops of every instruction set, built from peak_loop.cpp: for
// each set NAME, peak_separate_NAME (multiplies and adds apart) and
// peak_fused_NAME (fused multiply-adds), each running `iterations` rounds of
// twelve vector operations.
#pragma once

#include "cpu_features.h"

#define INSTRUCTION_SET(name, ...)            \
  void peak_separate_##name(long iterations); \
  void peak_fused_##name(long iterations);
#include "instruction_sets.def"
#undef INSTRUCTION_SET
