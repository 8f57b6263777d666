// The matrix product for AVX2: 8 x 6 tiles of C in twelve 256-bit registers.
#include <immintrin.h>

#include "matrix_product_driver.h"

namespace {

// Supplies BlockedProduct with 2 * 4 = 8 rows by 6 columns per tile. The 12 sums, two vectors of A
// and one broadcast of B take 15 of the 16 registers. Without pack_b_terms, the driver packs B
// element by element.
struct Avx2 {
  using Vector = __m256d;
  static constexpr std::size_t lanes = 4;
  static constexpr std::size_t height = 2;
  static constexpr std::size_t columns = 6;
  // At the full depth of 256 this gives 96 rows, twelve tiles high.
  static constexpr std::size_t a_block_doubles = 24576;
  static constexpr std::size_t depth_block = 256;
  static constexpr std::size_t column_block = 510;

  static Vector zero() { return _mm256_setzero_pd(); }
  // Needs a 32-byte aligned address, so the driver uses it on packed A only.
  static Vector load(const double* p) { return _mm256_load_pd(p); }
  static Vector load_unaligned(const double* p) { return _mm256_loadu_pd(p); }
  static void store_unaligned(double* p, Vector v) { _mm256_storeu_pd(p, v); }
  static Vector broadcast(const double* p) { return _mm256_broadcast_sd(p); }
  static Vector multiply(Vector x, Vector y) { return _mm256_mul_pd(x, y); }
  static Vector add(Vector x, Vector y) { return _mm256_add_pd(x, y); }
};

}  // namespace

void matrix_product_avx2(const double* a, const double* b, double* c, std::size_t m, std::size_t k, std::size_t n) {
  BlockedProduct<Avx2>::run(a, b, c, m, k, n);
}
