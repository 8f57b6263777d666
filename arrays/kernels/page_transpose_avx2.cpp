// Page transpose tiles of four rows by eight columns in 256-bit registers.
#include <immintrin.h>

#include "page_transpose_driver.h"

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
      store(dst + c, _mm256_unpacklo_pd(a0, a1), stream);
      store(dst + n + c, _mm256_unpackhi_pd(a0, a1), stream);
      store(dst + 2 * n + c, _mm256_unpacklo_pd(a2, a3), stream);
      store(dst + 3 * n + c, _mm256_unpackhi_pd(a2, a3), stream);
    }
  }

  static void stream_line(double* to, const double* from) {
    _mm256_stream_pd(to, _mm256_load_pd(from));
    _mm256_stream_pd(to + 4, _mm256_load_pd(from + 4));
  }

  static void fence() { _mm_sfence(); }
};

// Staged lines by 32-byte streaming stores: measured about 30% faster than
// 16-byte ones at streaming a staging block out, and faster still with the
// next block's first two strips fetched meanwhile.
struct StagedLines {
  static constexpr std::size_t prefetched_strips = 2;

  static void line(double* to, const double* from) {
    _mm256_stream_pd(to, _mm256_loadu_pd(from));
    _mm256_stream_pd(to + 4, _mm256_loadu_pd(from + 4));
  }

  // carry[0, lead) then from[0, 8 - lead), as StagedLinesSse2::joined_line.
  static void joined_line(double* to, const double* carry, const double* from, std::size_t lead) {
    const __m256i at = _mm256_set1_epi64x(static_cast<long long>(lead));
    const __m256d low = _mm256_castsi256_pd(_mm256_cmpgt_epi64(at, _mm256_setr_epi64x(0, 1, 2, 3)));
    const __m256d high = _mm256_castsi256_pd(_mm256_cmpgt_epi64(at, _mm256_setr_epi64x(4, 5, 6, 7)));
    _mm256_stream_pd(to, _mm256_blendv_pd(_mm256_loadu_pd(from - lead), _mm256_loadu_pd(carry), low));
    _mm256_stream_pd(to + 4, _mm256_blendv_pd(_mm256_loadu_pd(from - lead + 4), _mm256_loadu_pd(carry + 4), high));
  }
};

}  // namespace

void transpose_blocked_avx2(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages) {
  transpose_blocked<Tile, StagedLines>(src, dst, m, n, pages, true);
}
