// The peak loops of one instruction set, written once over the vector width:
// the build compiles this file once per set, with that set's flags and
// INSTRUCTION_SET_NAME naming it, and once more with fused multiply-adds
// allowed and PEAK_FUSED set. The empty assembly statements hide the values from the
// compiler, so that every chain and every multiply stays in the loop.
#include "instruction_set_peaks.h"

namespace {

constexpr std::size_t kBytes =
    kInstructionSets[static_cast<std::size_t>(InstructionSet::INSTRUCTION_SET_NAME)].vector_bytes;
typedef double Vector __attribute__((vector_size(kBytes)));
constexpr int kChains = 12;  // enough for two units of up to six cycles' latency

#define PEAK_NAME_OF(kind, set) peak_##kind##_##set
#define PEAK_NAME(kind, set) PEAK_NAME_OF(kind, set)

}  // namespace

#if PEAK_FUSED
// Twelve chains of fused multiply-adds.
void PEAK_NAME(fused, INSTRUCTION_SET_NAME)(long iterations) {
  Vector x{}, y{}, sums[kChains];
#pragma GCC unroll 12
  for (Vector& s : sums) asm volatile("" : "=v"(s) : "0"(x));
  asm volatile("" : "+v"(x), "+v"(y));
  for (long i = 0; i < iterations; ++i) {
#pragma GCC unroll 12
    for (Vector& s : sums) {
      asm volatile("" : "+v"(x));
      s = x * y + s;
    }
  }
#pragma GCC unroll 12
  for (Vector& s : sums) asm volatile("" : : "v"(s));
}
#else
// Twelve independent additions per iteration hide the adder's latency; the
// multiplications write registers nothing reads, so they never wait.
void PEAK_NAME(separate, INSTRUCTION_SET_NAME)(long iterations) {
  Vector x{}, y{}, sums[kChains];
#pragma GCC unroll 12
  for (Vector& s : sums) asm volatile("" : "=v"(s) : "0"(x));
  asm volatile("" : "+v"(x), "+v"(y));
  for (long i = 0; i < iterations; ++i) {
#pragma GCC unroll 12
    for (Vector& s : sums) {
      asm volatile("" : "+v"(x));
      const Vector product = x * y;
      asm volatile("" : : "v"(product));
      s = s + y;
    }
  }
#pragma GCC unroll 12
  for (Vector& s : sums) asm volatile("" : : "v"(s));
}
#endif
