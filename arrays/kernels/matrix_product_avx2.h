// The matrix product for AVX2: 8 x 6 tiles of C in twelve 256-bit registers.
#pragma once

#include <immintrin.h>

#include "matrix_product_driver.h"

namespace {

// Gives the driver its vector operations and block sizes, plus a shuffle that packs B four terms
// at a time. Multiply and add stay separate calls, because fusing them would change the rounding.
struct ProductTile {
  using Vector = __m256d;
  static constexpr std::size_t lanes = 4;
  static constexpr std::size_t height = 2;
  static constexpr std::size_t columns = 6;
  static constexpr std::size_t a_block_doubles = 24576;
  static constexpr std::size_t depth_block = 256;
  static constexpr std::size_t column_block = 510;

  static Vector zero() { return _mm256_setzero_pd(); }
  static Vector load(const double* p) { return _mm256_load_pd(p); }
  static Vector load_unaligned(const double* p) { return _mm256_loadu_pd(p); }
  static void store_unaligned(double* p, Vector v) { _mm256_storeu_pd(p, v); }
  static Vector broadcast(const double* p) { return _mm256_broadcast_sd(p); }
  static Vector multiply(Vector x, Vector y) { return _mm256_mul_pd(x, y); }
  static Vector add(Vector x, Vector y) { return _mm256_add_pd(x, y); }

  // Four terms of a 6-column panel of B (column stride ldb) into four packed
  // rows of six: columns 0 to 3 by a 4 x 4 transpose, 4 and 5 in pairs.
  static constexpr std::size_t packed_b_terms = 4;
  // Reads four doubles from each column and writes 24. The driver calls it only for full panels
  // with at least four terms left, and copies the remaining terms singly.
  static void pack_b_terms(const double* b, std::size_t ldb, double* packed) {
    const Vector c0 = _mm256_loadu_pd(b), c1 = _mm256_loadu_pd(b + ldb);
    const Vector c2 = _mm256_loadu_pd(b + 2 * ldb), c3 = _mm256_loadu_pd(b + 3 * ldb);
    const Vector c4 = _mm256_loadu_pd(b + 4 * ldb), c5 = _mm256_loadu_pd(b + 5 * ldb);
    // Unpacking works within 128-bit halves: t0 holds c0[0], c1[0], c0[2], c1[2], so t0, t2 and u0
    // serve terms 0 and 2, the others terms 1 and 3.
    const Vector t0 = _mm256_unpacklo_pd(c0, c1), t1 = _mm256_unpackhi_pd(c0, c1);
    const Vector t2 = _mm256_unpacklo_pd(c2, c3), t3 = _mm256_unpackhi_pd(c2, c3);
    const Vector u0 = _mm256_unpacklo_pd(c4, c5), u1 = _mm256_unpackhi_pd(c4, c5);
    // 0x20 joins the two low halves, giving c0[0] to c3[0]; 0x31 below joins the high halves for
    // terms 2 and 3.
    _mm256_storeu_pd(packed, _mm256_permute2f128_pd(t0, t2, 0x20));
    // Rows are six doubles apart, hence the unaligned stores.
    _mm_storeu_pd(packed + 4, _mm256_castpd256_pd128(u0));
    _mm256_storeu_pd(packed + 6, _mm256_permute2f128_pd(t1, t3, 0x20));
    _mm_storeu_pd(packed + 10, _mm256_castpd256_pd128(u1));
    _mm256_storeu_pd(packed + 12, _mm256_permute2f128_pd(t0, t2, 0x31));
    _mm_storeu_pd(packed + 16, _mm256_extractf128_pd(u0, 1));
    _mm256_storeu_pd(packed + 18, _mm256_permute2f128_pd(t1, t3, 0x31));
    _mm_storeu_pd(packed + 22, _mm256_extractf128_pd(u1, 1));
  }
};

}  // namespace
