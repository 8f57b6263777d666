// The matrix product for SSE2, which every x86-64 CPU runs: 4 x 6 tiles of C
// in twelve 128-bit registers.
#pragma once

#include <emmintrin.h>

#include "matrix_product_driver.h"

namespace {

struct ProductTile {
  using Vector = __m128d;
  static constexpr std::size_t lanes = 2;
  static constexpr std::size_t height = 2;
  static constexpr std::size_t columns = 6;
  static constexpr std::size_t a_block_doubles = 24576;
  static constexpr std::size_t depth_block = 256;
  static constexpr std::size_t column_block = 510;

  static Vector zero() { return _mm_setzero_pd(); }
  static Vector load(const double* p) { return _mm_load_pd(p); }
  static Vector load_unaligned(const double* p) { return _mm_loadu_pd(p); }
  static void store_unaligned(double* p, Vector v) { _mm_storeu_pd(p, v); }
  static Vector broadcast(const double* p) { return _mm_load1_pd(p); }
  static Vector multiply(Vector x, Vector y) { return _mm_mul_pd(x, y); }
  static Vector add(Vector x, Vector y) { return _mm_add_pd(x, y); }
};

}  // namespace
