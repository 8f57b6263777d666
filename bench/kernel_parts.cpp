// The parts of one instruction set's kernels (kernel_parts.h): the build
// compiles this file once per set, with its flags and kernel headers, as it
// does the kernels.
#include "kernel_parts.h"

#include MATRIX_PRODUCT_TILE
#include PAGE_TRANSPOSE_TILE

namespace {

using Product = BlockedProduct<ProductTile>;

void pack(const double* a, const double* b, std::size_t m, std::size_t k, std::size_t n, double* packed_a,
          double* packed_b) {
  for (std::size_t i = 0; i < m; i += Product::rows)
    Product::pack_a(a + i, m, m - i < Product::rows ? m - i : Product::rows, k, packed_a + i * k);
  for (std::size_t j = 0; j < n; j += Product::columns)
    Product::pack_b(b + j * k, k, k, n - j < Product::columns ? n - j : Product::columns, packed_b + j * k);
}

void tiles(const double* packed_a, const double* packed_b, double* c, std::size_t m, std::size_t k, std::size_t n) {
  for (std::size_t j = 0; j + Product::columns <= n; j += Product::columns)
    for (std::size_t i = 0; i + Product::rows <= m; i += Product::rows)
      Product::tile<Product::columns, false>(k, packed_a + i * k, Product::rows, packed_b + j * k, Product::columns,
                                             c + i + j * m, m, true);
}

void edge_tile(const double* packed_a, const double* packed_b, double* c, std::size_t ldc, std::size_t k) {
  Product::short_tile(k, packed_a, packed_b, c, ldc, true, Product::rows - 1, Product::columns - 1);
}

// A tile that reads what the real one reads and keeps it in registers.
struct ReadingTile : TransposeTile {
  static void keep(Vector v) { asm volatile("" : : "v"(v)); }
  static void store(double*, Vector v) { keep(v); }
  static void stream(double*, Vector v) { keep(v); }
  static void transpose(const double* src, std::size_t m, double*, std::size_t, bool) {
    for (std::size_t c = 0; c < 8; ++c)
      for (std::size_t r = 0; r < rows; r += lanes) keep(TransposeTile::load(src + c * m + r));
  }
};

// A tile that writes what the real one writes, zeros, reading nothing.
struct WritingTile : TransposeTile {
  static void transpose(const double*, std::size_t, double* dst, std::size_t n, bool stream) {
    Vector zero{};
    asm volatile("" : "+v"(zero));
    for (std::size_t r = 0; r < rows; ++r)
      for (std::size_t c = 0; c < 8; c += lanes) put<TransposeTile>(dst + r * n + c, zero, stream);
  }
};

void read_only(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages) {
  transpose_blocked<ReadingTile>(src, dst, m, n, pages, m * n * pages * sizeof(double) >= transpose_stream_bytes());
}

void write_only(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages) {
  transpose_blocked<WritingTile>(src, dst, m, n, pages, m * n * pages * sizeof(double) >= transpose_stream_bytes());
}

}  // namespace

#define KERNEL_PARTS_OF_(set) kernel_parts_##set
#define KERNEL_PARTS_OF(set) KERNEL_PARTS_OF_(set)

KernelParts KERNEL_PARTS_OF(INSTRUCTION_SET_NAME)() {
  return {{Product::rows, Product::columns, pack, tiles, edge_tile}, {read_only, write_only}};
}
