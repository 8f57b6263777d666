#include "peak.h"

namespace {

// Eight independent additions per iteration hide the adder's latency; the
// multiplications write registers nothing reads, so they never wait.
void separate_sse2(long iterations) {
  asm volatile(
      "xorpd %%xmm14, %%xmm14\n xorpd %%xmm15, %%xmm15\n"
      "xorpd %%xmm6, %%xmm6\n xorpd %%xmm7, %%xmm7\n xorpd %%xmm8, %%xmm8\n xorpd %%xmm9, %%xmm9\n"
      "xorpd %%xmm10, %%xmm10\n xorpd %%xmm11, %%xmm11\n xorpd %%xmm12, %%xmm12\n xorpd %%xmm13, %%xmm13\n"
      "1:\n"
      "movapd %%xmm14, %%xmm0\n mulpd %%xmm15, %%xmm0\n addpd %%xmm15, %%xmm6\n"
      "movapd %%xmm14, %%xmm1\n mulpd %%xmm15, %%xmm1\n addpd %%xmm15, %%xmm7\n"
      "movapd %%xmm14, %%xmm2\n mulpd %%xmm15, %%xmm2\n addpd %%xmm15, %%xmm8\n"
      "movapd %%xmm14, %%xmm3\n mulpd %%xmm15, %%xmm3\n addpd %%xmm15, %%xmm9\n"
      "movapd %%xmm14, %%xmm4\n mulpd %%xmm15, %%xmm4\n addpd %%xmm15, %%xmm10\n"
      "movapd %%xmm14, %%xmm5\n mulpd %%xmm15, %%xmm5\n addpd %%xmm15, %%xmm11\n"
      "movapd %%xmm14, %%xmm0\n mulpd %%xmm15, %%xmm0\n addpd %%xmm15, %%xmm12\n"
      "movapd %%xmm14, %%xmm1\n mulpd %%xmm15, %%xmm1\n addpd %%xmm15, %%xmm13\n"
      "dec %0\n jnz 1b\n"
      : "+r"(iterations)
      :
      : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12",
        "xmm13", "xmm14", "xmm15", "cc");
}

void separate_avx2(long iterations) {
  asm volatile(
      "vxorpd %%ymm14, %%ymm14, %%ymm14\n vxorpd %%ymm15, %%ymm15, %%ymm15\n"
      "vxorpd %%ymm6, %%ymm6, %%ymm6\n vxorpd %%ymm7, %%ymm7, %%ymm7\n"
      "vxorpd %%ymm8, %%ymm8, %%ymm8\n vxorpd %%ymm9, %%ymm9, %%ymm9\n"
      "vxorpd %%ymm10, %%ymm10, %%ymm10\n vxorpd %%ymm11, %%ymm11, %%ymm11\n"
      "vxorpd %%ymm12, %%ymm12, %%ymm12\n vxorpd %%ymm13, %%ymm13, %%ymm13\n"
      "1:\n"
      "vmulpd %%ymm14, %%ymm15, %%ymm0\n vaddpd %%ymm15, %%ymm6, %%ymm6\n"
      "vmulpd %%ymm14, %%ymm15, %%ymm1\n vaddpd %%ymm15, %%ymm7, %%ymm7\n"
      "vmulpd %%ymm14, %%ymm15, %%ymm2\n vaddpd %%ymm15, %%ymm8, %%ymm8\n"
      "vmulpd %%ymm14, %%ymm15, %%ymm3\n vaddpd %%ymm15, %%ymm9, %%ymm9\n"
      "vmulpd %%ymm14, %%ymm15, %%ymm4\n vaddpd %%ymm15, %%ymm10, %%ymm10\n"
      "vmulpd %%ymm14, %%ymm15, %%ymm5\n vaddpd %%ymm15, %%ymm11, %%ymm11\n"
      "vmulpd %%ymm14, %%ymm15, %%ymm0\n vaddpd %%ymm15, %%ymm12, %%ymm12\n"
      "vmulpd %%ymm14, %%ymm15, %%ymm1\n vaddpd %%ymm15, %%ymm13, %%ymm13\n"
      "dec %0\n jnz 1b\n vzeroupper\n"
      : "+r"(iterations)
      :
      : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12",
        "xmm13", "xmm14", "xmm15", "cc");
}

// Twelve chains: enough for two fused units of up to six cycles' latency.
void fused_avx2(long iterations) {
  asm volatile(
      "vxorpd %%ymm14, %%ymm14, %%ymm14\n vxorpd %%ymm15, %%ymm15, %%ymm15\n"
      "vxorpd %%ymm0, %%ymm0, %%ymm0\n vxorpd %%ymm1, %%ymm1, %%ymm1\n vxorpd %%ymm2, %%ymm2, %%ymm2\n"
      "vxorpd %%ymm3, %%ymm3, %%ymm3\n vxorpd %%ymm4, %%ymm4, %%ymm4\n vxorpd %%ymm5, %%ymm5, %%ymm5\n"
      "vxorpd %%ymm6, %%ymm6, %%ymm6\n vxorpd %%ymm7, %%ymm7, %%ymm7\n vxorpd %%ymm8, %%ymm8, %%ymm8\n"
      "vxorpd %%ymm9, %%ymm9, %%ymm9\n vxorpd %%ymm10, %%ymm10, %%ymm10\n vxorpd %%ymm11, %%ymm11, %%ymm11\n"
      "1:\n"
      "vfmadd231pd %%ymm14, %%ymm15, %%ymm0\n vfmadd231pd %%ymm14, %%ymm15, %%ymm1\n"
      "vfmadd231pd %%ymm14, %%ymm15, %%ymm2\n vfmadd231pd %%ymm14, %%ymm15, %%ymm3\n"
      "vfmadd231pd %%ymm14, %%ymm15, %%ymm4\n vfmadd231pd %%ymm14, %%ymm15, %%ymm5\n"
      "vfmadd231pd %%ymm14, %%ymm15, %%ymm6\n vfmadd231pd %%ymm14, %%ymm15, %%ymm7\n"
      "vfmadd231pd %%ymm14, %%ymm15, %%ymm8\n vfmadd231pd %%ymm14, %%ymm15, %%ymm9\n"
      "vfmadd231pd %%ymm14, %%ymm15, %%ymm10\n vfmadd231pd %%ymm14, %%ymm15, %%ymm11\n"
      "dec %0\n jnz 1b\n vzeroupper\n"
      : "+r"(iterations)
      :
      : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm14",
        "xmm15", "cc");
}

__attribute__((target("avx512f"))) void separate_avx512(long iterations) {
  asm volatile(
      "vpxorq %%zmm30, %%zmm30, %%zmm30\n vpxorq %%zmm31, %%zmm31, %%zmm31\n"
      "vpxorq %%zmm0, %%zmm0, %%zmm0\n vpxorq %%zmm1, %%zmm1, %%zmm1\n vpxorq %%zmm2, %%zmm2, %%zmm2\n"
      "vpxorq %%zmm3, %%zmm3, %%zmm3\n vpxorq %%zmm4, %%zmm4, %%zmm4\n vpxorq %%zmm5, %%zmm5, %%zmm5\n"
      "vpxorq %%zmm6, %%zmm6, %%zmm6\n vpxorq %%zmm7, %%zmm7, %%zmm7\n vpxorq %%zmm8, %%zmm8, %%zmm8\n"
      "vpxorq %%zmm9, %%zmm9, %%zmm9\n vpxorq %%zmm10, %%zmm10, %%zmm10\n vpxorq %%zmm11, %%zmm11, %%zmm11\n"
      "1:\n"
      "vmulpd %%zmm30, %%zmm31, %%zmm16\n vaddpd %%zmm31, %%zmm0, %%zmm0\n"
      "vmulpd %%zmm30, %%zmm31, %%zmm17\n vaddpd %%zmm31, %%zmm1, %%zmm1\n"
      "vmulpd %%zmm30, %%zmm31, %%zmm18\n vaddpd %%zmm31, %%zmm2, %%zmm2\n"
      "vmulpd %%zmm30, %%zmm31, %%zmm19\n vaddpd %%zmm31, %%zmm3, %%zmm3\n"
      "vmulpd %%zmm30, %%zmm31, %%zmm20\n vaddpd %%zmm31, %%zmm4, %%zmm4\n"
      "vmulpd %%zmm30, %%zmm31, %%zmm21\n vaddpd %%zmm31, %%zmm5, %%zmm5\n"
      "vmulpd %%zmm30, %%zmm31, %%zmm22\n vaddpd %%zmm31, %%zmm6, %%zmm6\n"
      "vmulpd %%zmm30, %%zmm31, %%zmm23\n vaddpd %%zmm31, %%zmm7, %%zmm7\n"
      "vmulpd %%zmm30, %%zmm31, %%zmm24\n vaddpd %%zmm31, %%zmm8, %%zmm8\n"
      "vmulpd %%zmm30, %%zmm31, %%zmm25\n vaddpd %%zmm31, %%zmm9, %%zmm9\n"
      "vmulpd %%zmm30, %%zmm31, %%zmm26\n vaddpd %%zmm31, %%zmm10, %%zmm10\n"
      "vmulpd %%zmm30, %%zmm31, %%zmm27\n vaddpd %%zmm31, %%zmm11, %%zmm11\n"
      "dec %0\n jnz 1b\n vzeroupper\n"
      : "+r"(iterations)
      :
      : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm16",
        "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "xmm24", "xmm25", "xmm26", "xmm27", "xmm30",
        "xmm31", "cc");
}

__attribute__((target("avx512f"))) void fused_avx512(long iterations) {
  asm volatile(
      "vpxorq %%zmm30, %%zmm30, %%zmm30\n vpxorq %%zmm31, %%zmm31, %%zmm31\n"
      "vpxorq %%zmm0, %%zmm0, %%zmm0\n vpxorq %%zmm1, %%zmm1, %%zmm1\n vpxorq %%zmm2, %%zmm2, %%zmm2\n"
      "vpxorq %%zmm3, %%zmm3, %%zmm3\n vpxorq %%zmm4, %%zmm4, %%zmm4\n vpxorq %%zmm5, %%zmm5, %%zmm5\n"
      "vpxorq %%zmm6, %%zmm6, %%zmm6\n vpxorq %%zmm7, %%zmm7, %%zmm7\n vpxorq %%zmm8, %%zmm8, %%zmm8\n"
      "vpxorq %%zmm9, %%zmm9, %%zmm9\n vpxorq %%zmm10, %%zmm10, %%zmm10\n vpxorq %%zmm11, %%zmm11, %%zmm11\n"
      "1:\n"
      "vfmadd231pd %%zmm30, %%zmm31, %%zmm0\n vfmadd231pd %%zmm30, %%zmm31, %%zmm1\n"
      "vfmadd231pd %%zmm30, %%zmm31, %%zmm2\n vfmadd231pd %%zmm30, %%zmm31, %%zmm3\n"
      "vfmadd231pd %%zmm30, %%zmm31, %%zmm4\n vfmadd231pd %%zmm30, %%zmm31, %%zmm5\n"
      "vfmadd231pd %%zmm30, %%zmm31, %%zmm6\n vfmadd231pd %%zmm30, %%zmm31, %%zmm7\n"
      "vfmadd231pd %%zmm30, %%zmm31, %%zmm8\n vfmadd231pd %%zmm30, %%zmm31, %%zmm9\n"
      "vfmadd231pd %%zmm30, %%zmm31, %%zmm10\n vfmadd231pd %%zmm30, %%zmm31, %%zmm11\n"
      "dec %0\n jnz 1b\n vzeroupper\n"
      : "+r"(iterations)
      :
      : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm30",
        "xmm31", "cc");
}

}  // namespace

std::vector<PeakLoop> available_peak_loops() {
  __builtin_cpu_init();
  const bool fma = __builtin_cpu_supports("fma");
  std::vector<PeakLoop> loops;
  for (InstructionSet set : available_instruction_sets()) {
    switch (set) {
      case InstructionSet::sse2: loops.push_back({set, false, 8 * 2 * 2, separate_sse2}); break;
      case InstructionSet::avx2:
        loops.push_back({set, false, 8 * 2 * 4, separate_avx2});
        if (fma) loops.push_back({set, true, 12 * 2 * 4, fused_avx2});
        break;
      case InstructionSet::avx512:
        loops.push_back({set, false, 12 * 2 * 8, separate_avx512});
        loops.push_back({set, true, 12 * 2 * 8, fused_avx512});
        break;
    }
  }
  return loops;
}
