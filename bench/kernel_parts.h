// The parts of each kernel, timed apart by the benchmark to show where a
// kernel's time goes, built from kernel_parts.cpp once per instruction set
// with the same tiles as the kernels: kernel_parts_NAME() for each set NAME.
#pragma once

#include <cstddef>

#include "cpu_features.h"

struct ProductParts {
  std::size_t rows, columns;  // the tile
  // A (m x k) and B (k x n) packed into panels, as one block each, at
  // packed_a and packed_b (rounded up to whole panels); k at most 256.
  void (*pack)(const double* a, const double* b, std::size_t m, std::size_t k, std::size_t n, double* packed_a,
               double* packed_b);
  // The micro-kernel alone: every tile of C (m x n, whole tiles only) from
  // the packed panels, with no packing.
  void (*tiles)(const double* packed_a, const double* packed_b, double* c, std::size_t m, std::size_t k, std::size_t n);
  // One edge tile, rows - 1 by columns - 1, from the same panels.
  void (*edge_tile)(const double* packed_a, const double* packed_b, double* c, std::size_t ldc, std::size_t k);
};

struct TransposeParts {
  // The transpose's own blocks, prefetch and staging, with a tile that
  // only reads the source (its stores dropped), or only writes the result
  // (zeros, where the tile would store).
  void (*read_only)(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages);
  void (*write_only)(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages);
};

struct KernelParts {
  ProductParts product;
  TransposeParts transpose;
};

#define INSTRUCTION_SET(name, ...) KernelParts kernel_parts_##name();
#include "instruction_sets.def"
#undef INSTRUCTION_SET
