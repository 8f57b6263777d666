// The matrix product for AVX-512: 16 x 8 tiles of C in sixteen 512-bit
// registers.
#pragma once

#include <immintrin.h>

#include "matrix_product_driver.h"
#include "page_transpose_avx512.h"

namespace {

struct ProductTile {
  using Vector = __m512d;
  static constexpr std::size_t lanes = 8;
  static constexpr std::size_t height = 2;
  static constexpr std::size_t columns = 8;
  static constexpr std::size_t a_block_doubles = 36864;
  static constexpr std::size_t depth_block = 256;
  static constexpr std::size_t column_block = 512;

  static Vector zero() { return _mm512_setzero_pd(); }
  static Vector load(const double* p) { return _mm512_load_pd(p); }
  static Vector load_unaligned(const double* p) { return _mm512_loadu_pd(p); }
  static void store_unaligned(double* p, Vector v) { _mm512_storeu_pd(p, v); }
  static Vector broadcast(const double* p) { return _mm512_set1_pd(*p); }
  static Vector multiply(Vector x, Vector y) { return _mm512_mul_pd(x, y); }
  static Vector add(Vector x, Vector y) { return _mm512_add_pd(x, y); }

  // Eight terms of an 8-column panel of B (column stride ldb) into eight
  // packed rows of eight: the page transpose's own 8 x 8 tile.
  static constexpr std::size_t packed_b_terms = 8;
  static void pack_b_terms(const double* b, std::size_t ldb, double* packed) {
    TransposeTile::transpose(b, ldb, packed, columns, false);
  }
};

}  // namespace
