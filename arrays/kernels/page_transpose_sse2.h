// Page transpose tiles of two rows by eight columns in 128-bit registers.
#pragma once

#include <immintrin.h>

#include "page_transpose_driver.h"

namespace {

struct TransposeTile {
  using Vector = __m128d;
  static constexpr std::size_t lanes = 2;
  static Vector load(const double* p) { return _mm_loadu_pd(p); }
  static void store(double* p, Vector v) { _mm_storeu_pd(p, v); }
  static void stream(double* p, Vector v) { _mm_stream_pd(p, v); }
  static Vector blend_leading(std::size_t, Vector carry, Vector from) { return _mm_shuffle_pd(carry, from, 2); }

  static constexpr std::size_t rows = 2;
  static void transpose(const double* src, std::size_t m, double* dst, std::size_t n, bool stream) {
    for (std::size_t c = 0; c < 8; c += 2) {
      __m128d a = _mm_loadu_pd(src + c * m);
      __m128d b = _mm_loadu_pd(src + (c + 1) * m);
      put<TransposeTile>(dst + c, _mm_unpacklo_pd(a, b), stream);
      put<TransposeTile>(dst + n + c, _mm_unpackhi_pd(a, b), stream);
    }
  }

  // Staged, large pages are faster; fetching the next block's strips while
  // one streams out measured slower with 16-byte stores.
  static constexpr bool stage_large_pages = true;
  static constexpr std::size_t prefetched_strips = 0;
};

}  // namespace
