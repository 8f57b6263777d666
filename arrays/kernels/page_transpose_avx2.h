// Page transpose tiles of four rows by eight columns in 256-bit registers.
#pragma once

#include <immintrin.h>

#include "page_transpose_driver.h"

namespace {

struct TransposeTile {
  using Vector = __m256d;
  static constexpr std::size_t lanes = 4;
  static Vector load(const double* p) { return _mm256_loadu_pd(p); }
  static void store(double* p, Vector v) { _mm256_storeu_pd(p, v); }
  static void stream(double* p, Vector v) { _mm256_stream_pd(p, v); }
  static Vector blend_leading(std::size_t count, Vector carry, Vector from) {
    const __m256i first =
        _mm256_cmpgt_epi64(_mm256_set1_epi64x(static_cast<long long>(count)), _mm256_setr_epi64x(0, 1, 2, 3));
    return _mm256_blendv_pd(from, carry, _mm256_castsi256_pd(first));
  }

  static constexpr std::size_t rows = 4;
  // Two four-by-four transposes, from 128-bit loads: a 256-bit load from a
  // column that does not start on a 32-byte boundary would cross a cache
  // line every other time, and those cost more than the extra inserts.
  static void transpose(const double* src, std::size_t m, double* dst, std::size_t n, bool stream) {
    for (std::size_t c = 0; c < 8; c += 4) {
      const double* c0 = src + c * m;
      const double* c1 = c0 + m;
      const double* c2 = c1 + m;
      const double* c3 = c2 + m;
      // Rows 0 and 1 of columns 0 and 2 (or 1 and 3), then rows 2 and 3.
      __m256d a0 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(c0)), _mm_loadu_pd(c2), 1);
      __m256d a1 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(c1)), _mm_loadu_pd(c3), 1);
      __m256d a2 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(c0 + 2)), _mm_loadu_pd(c2 + 2), 1);
      __m256d a3 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(c1 + 2)), _mm_loadu_pd(c3 + 2), 1);
      put<TransposeTile>(dst + c, _mm256_unpacklo_pd(a0, a1), stream);
      put<TransposeTile>(dst + n + c, _mm256_unpackhi_pd(a0, a1), stream);
      put<TransposeTile>(dst + 2 * n + c, _mm256_unpacklo_pd(a2, a3), stream);
      put<TransposeTile>(dst + 3 * n + c, _mm256_unpackhi_pd(a2, a3), stream);
    }
  }

  // Staged lines by 32-byte streaming stores: measured about 30% faster
  // than 16-byte ones at streaming a staging block out, and faster still
  // with the next block's first two strips fetched meanwhile.
  static constexpr bool stage_large_pages = true;
  static constexpr std::size_t prefetched_strips = 2;
};

}  // namespace
