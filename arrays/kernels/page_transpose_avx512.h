// Eight-by-eight page transpose tiles in 512-bit registers.
#pragma once

#include <immintrin.h>

#include "page_transpose_driver.h"

namespace {

struct TransposeTile {
  using Vector = __m512d;
  static constexpr std::size_t lanes = 8;
  static Vector load(const double* p) { return _mm512_loadu_pd(p); }
  static void store(double* p, Vector v) { _mm512_storeu_pd(p, v); }
  static void stream(double* p, Vector v) { _mm512_stream_pd(p, v); }
  static Vector blend_leading(std::size_t count, Vector carry, Vector from) {
    return _mm512_mask_blend_pd(static_cast<__mmask8>((1u << count) - 1), from, carry);
  }

  static constexpr std::size_t rows = 8;

  static void transpose(const double* src, std::size_t m, double* dst, std::size_t n, bool stream) {
    __m512d v[8], t[8], u[8];
    for (std::size_t c = 0; c < 8; ++c) v[c] = _mm512_loadu_pd(src + c * m);
    // Pairs: t[2k] holds elements 0, 2, 4, 6 of v[2k] and v[2k+1] interleaved, t[2k+1] elements 1, 3, 5, 7.
    for (std::size_t k = 0; k < 8; k += 2) {
      t[k] = _mm512_unpacklo_pd(v[k], v[k + 1]);
      t[k + 1] = _mm512_unpackhi_pd(v[k], v[k + 1]);
    }
    // Quads: u[q] holds element e and e + 4 of four sources, e = 0, 1, 2, 3 for q = 0, 1, 2, 3.
    const __m512i low_pairs = _mm512_set_epi64(13, 12, 5, 4, 9, 8, 1, 0);
    const __m512i high_pairs = _mm512_set_epi64(15, 14, 7, 6, 11, 10, 3, 2);
    for (std::size_t h = 0; h < 8; h += 4) {
      u[h] = _mm512_permutex2var_pd(t[h], low_pairs, t[h + 2]);
      u[h + 1] = _mm512_permutex2var_pd(t[h + 1], low_pairs, t[h + 3]);
      u[h + 2] = _mm512_permutex2var_pd(t[h], high_pairs, t[h + 2]);
      u[h + 3] = _mm512_permutex2var_pd(t[h + 1], high_pairs, t[h + 3]);
    }
    // Halves: row e from the low halves of u[e] and u[e + 4], row e + 4 from their high halves.
    for (std::size_t e = 0; e < 4; ++e) {
      put<TransposeTile>(dst + e * n, _mm512_shuffle_f64x2(u[e], u[e + 4], 0x44), stream);
      put<TransposeTile>(dst + (e + 4) * n, _mm512_shuffle_f64x2(u[e], u[e + 4], 0xEE), stream);
    }
  }

  // Staged, large pages ran 1.2 times as fast on a Zen 5, and fastest with
  // four strips of the next block fetched while one streams out (two: 5 %
  // slower, six: as fast, eight: 15 % slower).
  static constexpr bool stage_large_pages = true;
  static constexpr std::size_t prefetched_strips = 4;
};

}  // namespace
