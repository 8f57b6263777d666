// Page transpose tiles of four rows by eight columns in 256-bit registers.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "page_transpose_kernels.h"

// clang has no target pragma: it gives every function from here on the
// same target attribute instead, up to the pop at the end of the file.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC target("avx2")
#endif
#include "page_transpose_blocked.h"

namespace {

struct Tile {
  static constexpr std::size_t rows = 4;

  static void store(double* at, __m256d v, bool stream) {
    if (stream) {
      _mm256_stream_pd(at, v);
    } else {
      _mm256_storeu_pd(at, v);
    }
  }

  // Two four-by-four transposes.
  static void transpose(const double* src, std::size_t m, double* dst, std::size_t n, bool stream) {
    for (std::size_t c = 0; c < 8; c += 4) {
      __m256d v0 = _mm256_loadu_pd(src + c * m);
      __m256d v1 = _mm256_loadu_pd(src + (c + 1) * m);
      __m256d v2 = _mm256_loadu_pd(src + (c + 2) * m);
      __m256d v3 = _mm256_loadu_pd(src + (c + 3) * m);
      __m256d t0 = _mm256_unpacklo_pd(v0, v1);  // v0[0] v1[0] v0[2] v1[2]
      __m256d t1 = _mm256_unpackhi_pd(v0, v1);  // v0[1] v1[1] v0[3] v1[3]
      __m256d t2 = _mm256_unpacklo_pd(v2, v3);
      __m256d t3 = _mm256_unpackhi_pd(v2, v3);
      store(dst + c, _mm256_permute2f128_pd(t0, t2, 0x20), stream);
      store(dst + n + c, _mm256_permute2f128_pd(t1, t3, 0x20), stream);
      store(dst + 2 * n + c, _mm256_permute2f128_pd(t0, t2, 0x31), stream);
      store(dst + 3 * n + c, _mm256_permute2f128_pd(t1, t3, 0x31), stream);
    }
  }

  static void stream_line(double* to, const double* from) {
    _mm256_stream_pd(to, _mm256_load_pd(from));
    _mm256_stream_pd(to + 4, _mm256_load_pd(from + 4));
  }

  static void fence() { _mm_sfence(); }
};

}  // namespace

void transpose_blocked_avx2(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages) {
  transpose_blocked<Tile>(src, dst, m, n, pages);
}

#if defined(__clang__)
#pragma clang attribute pop
#endif
