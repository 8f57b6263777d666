// Page transpose tiles of two rows by eight columns in 128-bit registers.
#include <immintrin.h>

#include "page_transpose_driver.h"

namespace {

// Each tile is built from four two-by-two transposes, and the caller's stream flag decides whether
// the results bypass the cache.
struct Tile {
  static constexpr std::size_t rows = 2;

  // Streaming needs a 16-byte aligned address; the plain store takes any.
  static void store(double* at, __m128d v, bool stream) {
    if (stream) {
      _mm_stream_pd(at, v);
    } else {
      _mm_storeu_pd(at, v);
    }
  }

  static void transpose(const double* src, std::size_t m, double* dst, std::size_t n, bool stream) {
    for (std::size_t c = 0; c < 8; c += 2) {
      __m128d a = _mm_loadu_pd(src + c * m);
      __m128d b = _mm_loadu_pd(src + (c + 1) * m);
      // For c = 2, source row 0 of columns 2 and 3 lands in dst[2] and dst[3], row 1 in dst[n + 2]
      // and dst[n + 3].
      store(dst + c, _mm_unpacklo_pd(a, b), stream);
      store(dst + n + c, _mm_unpackhi_pd(a, b), stream);
    }
  }

  // Both pointers must be 16-byte aligned, since the load is an aligned one too.
  static void stream_line(double* to, const double* from) {
    for (std::size_t k = 0; k < 8; k += 2) _mm_stream_pd(to + k, _mm_load_pd(from + k));
  }

  // Streaming stores are weakly ordered; the fence makes them visible before any later store.
  static void fence() { _mm_sfence(); }
};

}  // namespace

void transpose_blocked_sse2(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages) {
  transpose_blocked<Tile>(src, dst, m, n, pages, true);
}
