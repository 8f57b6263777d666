// The blocked driver shared by every instruction set's matrix product.
//
// Kernel supplies the vector operations of one instruction set (Vector,
// lanes, zero, load, load_unaligned, store_unaligned, broadcast, multiply,
// add) and the block sizes: a tile of C is rows x columns (rows two vectors
// high), A is packed in panels of `rows` rows, B in panels of `columns`
// columns, and the cache blocks are row_block x depth of A and depth x
// column_block of B.
//
// Exactness: each tile of C is held in registers while p runs in ascending
// order with a multiply and then an add per term. Depth blocks are taken in
// ascending order, and each block continues the sums that the previous one
// stored in C, so every element sees its terms in the reference order.
// Packing pads edge panels with zeros; the padded lanes are never stored.
//
// Each instruction set's file instantiates this with a Kernel type of its
// own anonymous namespace, so no instantiation is shared between files
// compiled for different instruction sets.
#pragma once

#include <cstddef>
#include <cstdlib>

template <class Kernel>
struct BlockedProduct {
  static constexpr std::size_t height = Kernel::height;
  static constexpr std::size_t rows = height * Kernel::lanes;
  static constexpr std::size_t columns = Kernel::columns;

  // One tile of C: rows x columns at c (column stride ldc), depth terms.
  // When first is set the sums start from +0.0, otherwise from what c holds.
  static void tile(std::size_t depth, const double* packed_a, const double* packed_b, double* c, std::size_t ldc,
                   bool first) {
    using Vector = typename Kernel::Vector;
    constexpr std::size_t lanes = Kernel::lanes;
    Vector sums[columns][height];
#pragma GCC unroll 16
    for (std::size_t j = 0; j < columns; ++j)
#pragma GCC unroll 16
      for (std::size_t v = 0; v < height; ++v)
        sums[j][v] = first ? Kernel::zero() : Kernel::load_unaligned(c + j * ldc + v * lanes);
    for (std::size_t p = 0; p < depth; ++p) {
      Vector a[height];
#pragma GCC unroll 16
      for (std::size_t v = 0; v < height; ++v) a[v] = Kernel::load(packed_a + v * lanes);
#pragma GCC unroll 16
      for (std::size_t j = 0; j < columns; ++j) {
        const Vector b = Kernel::broadcast(packed_b + j);
#pragma GCC unroll 16
        for (std::size_t v = 0; v < height; ++v) sums[j][v] = Kernel::add(sums[j][v], Kernel::multiply(a[v], b));
      }
      packed_a += rows;
      packed_b += columns;
    }
#pragma GCC unroll 16
    for (std::size_t j = 0; j < columns; ++j)
#pragma GCC unroll 16
      for (std::size_t v = 0; v < height; ++v) Kernel::store_unaligned(c + j * ldc + v * lanes, sums[j][v]);
  }

  // A tile cut by the edge of C: computed whole in a local tile, of which
  // only the part inside C is read and written.
  static void edge_tile(std::size_t depth, const double* packed_a, const double* packed_b, double* c,
                        std::size_t ldc, bool first, std::size_t m, std::size_t n) {
    alignas(64) double local[rows * columns];
    if (!first)
      for (std::size_t j = 0; j < n; ++j)
        for (std::size_t i = 0; i < m; ++i) local[i + j * rows] = c[i + j * ldc];
    tile(depth, packed_a, packed_b, local, rows, first);
    for (std::size_t j = 0; j < n; ++j)
      for (std::size_t i = 0; i < m; ++i) c[i + j * ldc] = local[i + j * rows];
  }

  // m x depth of A (column stride lda) into panels of `rows` rows, each
  // panel term by term, rows past m zero. Column by column, so that A is
  // read in its own order.
  static void pack_a(const double* a, std::size_t lda, std::size_t m, std::size_t depth, double* packed) {
    const std::size_t full = m / rows * rows;
    for (std::size_t p = 0; p < depth; ++p) {
      const double* column = a + p * lda;
      double* to = packed + p * rows;
      for (std::size_t i0 = 0; i0 < full; i0 += rows, to += rows * depth)
        for (std::size_t i = 0; i < rows; ++i) to[i] = column[i0 + i];
      if (full < m) {
        std::size_t i = 0;
        for (; full + i < m; ++i) to[i] = column[full + i];
        for (; i < rows; ++i) to[i] = 0.0;
      }
    }
  }

  // depth x n of B (column stride ldb) into panels of `columns` columns,
  // each panel term by term, columns past n zero.
  static void pack_b(const double* b, std::size_t ldb, std::size_t depth, std::size_t n, double* packed) {
    const std::size_t full = n / columns * columns;
    for (std::size_t j0 = 0; j0 < full; j0 += columns, packed += columns * depth) {
      const double* panel = b + j0 * ldb;
      for (std::size_t p = 0; p < depth; ++p)
        for (std::size_t j = 0; j < columns; ++j) packed[p * columns + j] = panel[p + j * ldb];
    }
    if (full < n) {
      for (std::size_t p = 0; p < depth; ++p) {
        std::size_t j = 0;
        for (; full + j < n; ++j) packed[p * columns + j] = b[p + (full + j) * ldb];
        for (; j < columns; ++j) packed[p * columns + j] = 0.0;
      }
    }
  }

  static std::size_t rounded_up(std::size_t count, std::size_t step) { return (count + step - 1) / step * step; }
  static std::size_t smaller(std::size_t x, std::size_t y) { return x < y ? x : y; }

  // The packing space of one call, aligned for vector loads; null when the
  // memory could not be had.
  struct Buffer {
    double* data;
    explicit Buffer(std::size_t count)
        : data(static_cast<double*>(std::aligned_alloc(64, rounded_up(count * sizeof(double), 64)))) {}
    ~Buffer() { std::free(data); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
  };

  static void run(const double* a, const double* b, double* c, std::size_t m, std::size_t k, std::size_t n) {
    if (m == 0 || n == 0) return;
    if (k == 0) {
      for (std::size_t i = 0; i < m * n; ++i) c[i] = 0.0;
      return;
    }
    const std::size_t row_block = smaller(Kernel::row_block, rounded_up(m, rows));
    const std::size_t column_block = smaller(Kernel::column_block, rounded_up(n, columns));
    const std::size_t depth_block = smaller(Kernel::depth_block, k);
    Buffer packed_a(row_block * depth_block);
    Buffer packed_b(depth_block * column_block);
    if (packed_a.data == nullptr || packed_b.data == nullptr) {
      // No packing space: the same sums, one element at a time, rather than
      // an exception out of a plug-in.
      for (std::size_t j = 0; j < n; ++j)
        for (std::size_t i = 0; i < m; ++i) {
          double sum = 0.0;
          for (std::size_t p = 0; p < k; ++p) sum += a[i + p * m] * b[p + j * k];
          c[i + j * m] = sum;
        }
      return;
    }
    for (std::size_t jc = 0; jc < n; jc += column_block) {
      const std::size_t nc = smaller(column_block, n - jc);
      for (std::size_t pc = 0; pc < k; pc += depth_block) {
        const std::size_t kc = smaller(depth_block, k - pc);
        const bool first = pc == 0;
        pack_b(b + pc + jc * k, k, kc, nc, packed_b.data);
        for (std::size_t ic = 0; ic < m; ic += row_block) {
          const std::size_t mc = smaller(row_block, m - ic);
          pack_a(a + ic + pc * m, m, mc, kc, packed_a.data);
          for (std::size_t jr = 0; jr < nc; jr += columns) {
            const std::size_t nr = smaller(columns, nc - jr);
            const double* panel_b = packed_b.data + jr * kc;
            for (std::size_t ir = 0; ir < mc; ir += rows) {
              const std::size_t mr = smaller(rows, mc - ir);
              const double* panel_a = packed_a.data + ir * kc;
              double* target = c + (ic + ir) + (jc + jr) * m;
              if (mr == rows && nr == columns)
                tile(kc, panel_a, panel_b, target, m, first);
              else
                edge_tile(kc, panel_a, panel_b, target, m, first, mr, nr);
            }
          }
        }
      }
    }
  }
};
