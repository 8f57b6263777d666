// The blocked matrix product: one portable driver around the micro-kernel
// of each instruction set. Every matrix_product_SET.h defines a ProductTile
// type (the Kernel below) in an anonymous namespace, and kernels_of_set.cpp,
// compiled once per set, instantiates BlockedProduct with it, so no code is
// shared between objects compiled for different sets; those files and this
// one use no inline function from outside (a copy compiled for a wider set
// could be the one the linker keeps).
//
// What a Kernel supplies
//   Vector, lanes          one register of `lanes` doubles
//   zero, load (aligned), load_unaligned, store_unaligned, broadcast,
//   multiply, add          the vector operations, multiply and add separate
//   height, columns        the tile: rows = height * lanes rows of C by
//                          `columns` columns, height * columns accumulators
//   a_block_doubles, depth_block, column_block
//                          the cache blocks, below
//   pack_b_terms, packed_b_terms (optional)
//                          packs packed_b_terms terms of a whole B panel
//                          faster than element by element
//
// The micro-kernel (tile): for one rows x columns tile of C and kc terms,
//   c(i,j) = c(i,j) + a(i,p) * b(p,j),  p ascending, one rounding per
//   multiply and one per add, starting from +0.0 on the first depth block.
// A is read from a packed panel of `rows` rows, term by term (rows doubles
// per p, 64-byte aligned); B from a packed panel of `columns` columns, term
// by term (columns doubles per p). Panels at the edges are padded with
// zeros. A panel of fewer columns runs a tile of just those columns; a tile
// cut by the last rows is computed in a local tile and only its rows stored.
//
// The blocks, loops outside in:
//   jc  up to column_block columns of C and B: the packed depth_block x
//       column_block block of B, reused by every row block. 510 = 85 x 6
//       columns (512 for AVX-512's 8-column tile), about 1 MiB at full
//       depth: with 4092, 8 MiB, the product of 2048 ran 20 % slower, and
//       sizing it by depth made the shallow products slower still. The
//       columns are evened out over the blocks n needs, each a multiple of
//       `columns`, so that only the last may have a partial panel.
//   pc  depth_block terms, ascending: each block continues the sums the one
//       before stored in C, so every element sees its terms in the plain
//       loop's order. The sum of a depth block is in registers throughout.
//   ic  row_block rows of A and C: as many as a_block_doubles (192 KiB)
//       holds at this depth, a multiple of `rows`: the packed block of A,
//       which stays in L2 while the tiles sweep B. At a shallow depth the
//       block is taller (384 rows at 64 terms), so that each tile's stores
//       visit each page of C for longer: on a tall C the TLB, not the
//       arithmetic, limits the short sums.
//   jr, ir  the tiles, a B panel held in L1 while the A panels stream past.
//       Each panel is packed just before the first tile that reads it (B's
//       in the first row block, A's in the first column of tiles), so that
//       the tile finds it in L1.
//
// Exactness follows from the order alone: whatever the blocks, each element
// gets its products one by one in ascending p, each rounded, then added.
#pragma once

#include <cstddef>

#include "packing_space.h"

// The largest A (of one depth block) read in place rather than packed: 64 KiB.
constexpr std::size_t kInPlaceADoubles = 8192;

template <class Kernel>
struct BlockedProduct {
  static constexpr std::size_t height = Kernel::height;
  static constexpr std::size_t rows = height * Kernel::lanes;
  static constexpr std::size_t columns = Kernel::columns;

  // One tile of C: rows x `used` columns at c (column stride ldc), depth
  // terms from a packed panel of A and one of B, or with in_place from A and
  // B themselves (column strides lda and ldb). When first is set the sums
  // start from +0.0, otherwise from what c holds.
  template <std::size_t used, bool in_place>
  static void tile(std::size_t depth, const double* packed_a, std::size_t lda, const double* packed_b, std::size_t ldb,
                   double* c, std::size_t ldc, bool first) {
    using Vector = typename Kernel::Vector;
    constexpr std::size_t lanes = Kernel::lanes;
    Vector sums[used][height];
#pragma GCC unroll 16
    for (std::size_t j = 0; j < used; ++j)
#pragma GCC unroll 16
      for (std::size_t v = 0; v < height; ++v)
        sums[j][v] = first ? Kernel::zero() : Kernel::load_unaligned(c + j * ldc + v * lanes);
    for (std::size_t p = 0; p < depth; ++p) {
      Vector a[height];
#pragma GCC unroll 16
      for (std::size_t v = 0; v < height; ++v)
        a[v] = in_place ? Kernel::load_unaligned(packed_a + v * lanes) : Kernel::load(packed_a + v * lanes);
#pragma GCC unroll 16
      for (std::size_t j = 0; j < used; ++j) {
        const Vector b = Kernel::broadcast(in_place ? packed_b + j * ldb : packed_b + j);
#pragma GCC unroll 16
        for (std::size_t v = 0; v < height; ++v) sums[j][v] = Kernel::add(sums[j][v], Kernel::multiply(a[v], b));
      }
      packed_a += in_place ? lda : rows;
      packed_b += in_place ? 1 : columns;
    }
#pragma GCC unroll 16
    for (std::size_t j = 0; j < used; ++j)
#pragma GCC unroll 16
      for (std::size_t v = 0; v < height; ++v) Kernel::store_unaligned(c + j * ldc + v * lanes, sums[j][v]);
  }

  // A tile of n <= columns columns, computed for those n only, so that an
  // edge panel costs no more than its own columns.
  template <bool in_place, std::size_t used = columns>
  static void tile_of_width(std::size_t n, std::size_t depth, const double* packed_a, std::size_t lda,
                            const double* packed_b, std::size_t ldb, double* c, std::size_t ldc, bool first) {
    if constexpr (used > 1) {
      if (n < used) return tile_of_width<in_place, used - 1>(n, depth, packed_a, lda, packed_b, ldb, c, ldc, first);
    }
    tile<used, in_place>(depth, packed_a, lda, packed_b, ldb, c, ldc, first);
  }

  // A tile of m < rows rows: computed in a local tile, of which only the
  // part inside C is read and written.
  static void short_tile(std::size_t depth, const double* packed_a, const double* packed_b, double* c, std::size_t ldc,
                         bool first, std::size_t m, std::size_t n) {
    alignas(64) double local[rows * columns];
    if (!first)
      for (std::size_t j = 0; j < n; ++j)
        for (std::size_t i = 0; i < m; ++i) local[i + j * rows] = c[i + j * ldc];
    tile_of_width<false>(n, depth, packed_a, rows, packed_b, columns, local, rows, first);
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
#pragma GCC unroll 16
        for (std::size_t v = 0; v < height; ++v)
          Kernel::store_unaligned(to + v * Kernel::lanes, Kernel::load_unaligned(column + i0 + v * Kernel::lanes));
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
      std::size_t p = 0;
      if constexpr (requires { Kernel::pack_b_terms(panel, ldb, packed); })
        for (; p + Kernel::packed_b_terms <= depth; p += Kernel::packed_b_terms)
          Kernel::pack_b_terms(panel + p, ldb, packed + p * columns);
      for (; p < depth; ++p)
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
  static std::size_t larger(std::size_t x, std::size_t y) { return x < y ? y : x; }

  // The packing space for the call, held while it lasts.
  struct Lease {
    double* data;
    explicit Lease(std::size_t count) : data(take_packing_space(count)) {}
    ~Lease() { give_back_packing_space(data); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
  };

  // The tiles straight from A and B: depth blocks in ascending order, each
  // continuing the sums of the last.
  static void run_in_place(const double* a, const double* b, double* c, std::size_t m, std::size_t k, std::size_t n,
                           std::size_t depth_block) {
    for (std::size_t pc = 0; pc < k; pc += depth_block) {
      const std::size_t kc = smaller(depth_block, k - pc);
      for (std::size_t j = 0; j < n; j += columns)
        for (std::size_t i = 0; i < m; i += rows)
          tile_of_width<true>(smaller(columns, n - j), kc, a + i + pc * m, m, b + pc + j * k, k, c + i + j * m, m,
                              pc == 0);
    }
  }

  static void run(const double* a, const double* b, double* c, std::size_t m, std::size_t k, std::size_t n) {
    if (m == 0 || n == 0) return;
    if (k == 0) {
      for (std::size_t i = 0; i < m * n; ++i) c[i] = 0.0;
      return;
    }
    const std::size_t depth_block = smaller(Kernel::depth_block, k);
    // A small A that whole tiles cover is read where it is, and B with it:
    // packing them would cost more than it saves (a fifth of the product
    // at 64).
    if (m % rows == 0 && m * depth_block <= kInPlaceADoubles) return run_in_place(a, b, c, m, k, n, depth_block);
    // As many rows as fill the A block's share of L2 at this depth.
    const std::size_t row_block =
        smaller(rounded_up(m, rows), larger(rows, Kernel::a_block_doubles / depth_block / rows * rows));
    // Evened out over the blocks n needs, so that none is left with a sliver.
    const std::size_t column_blocks = (n + Kernel::column_block - 1) / Kernel::column_block;
    const std::size_t column_block = rounded_up((n + column_blocks - 1) / column_blocks, columns);
    // A's block first, then B's on a 64-byte boundary.
    const std::size_t a_count = rounded_up(row_block * depth_block, 8);
    Lease space(a_count + depth_block * column_block);
    if (space.data == nullptr) {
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
    double* packed_a = space.data;
    double* packed_b = space.data + a_count;
    for (std::size_t jc = 0; jc < n; jc += column_block) {
      const std::size_t nc = smaller(column_block, n - jc);
      for (std::size_t pc = 0; pc < k; pc += depth_block) {
        const std::size_t kc = smaller(depth_block, k - pc);
        const bool first = pc == 0;
        for (std::size_t ic = 0; ic < m; ic += row_block) {
          const std::size_t mc = smaller(row_block, m - ic);
          for (std::size_t jr = 0; jr < nc; jr += columns) {
            const std::size_t nr = smaller(columns, nc - jr);
            if (ic == 0) pack_b(b + pc + (jc + jr) * k, k, kc, nr, packed_b + jr * kc);
            for (std::size_t ir = 0; ir < mc; ir += rows) {
              const std::size_t mr = smaller(rows, mc - ir);
              const double* panel_b = packed_b + jr * kc;
              double* target = c + (ic + ir) + (jc + jr) * m;
              if (jr == 0) pack_a(a + (ic + ir) + pc * m, m, mr, kc, packed_a + ir * kc);
              const double* panel_a = packed_a + ir * kc;
              if (mr == rows)
                tile_of_width<false>(nr, kc, panel_a, rows, panel_b, columns, target, m, first);
              else
                short_tile(kc, panel_a, panel_b, target, m, first, mr, nr);
            }
          }
        }
      }
    }
  }
};
