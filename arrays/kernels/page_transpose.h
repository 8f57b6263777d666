// Page-wise transpose on bare column-major double data: src holds `pages`
// consecutive m-by-n pages, dst receives the n-by-m transpose of each, in
// the same order. src and dst do not overlap.
#pragma once

#include <cstddef>

#include "cpu_features.h"

// Results of this size and more would not stay in the cache: they are written
// with streaming stores, which skip reading each destination line first.
constexpr std::size_t kTransposeStreamBytes = std::size_t{4} << 20;

// With the kernels of the best instruction set this CPU runs.
void transpose_pages(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages);

// With the kernels of the given instruction set, which the CPU must run.
void transpose_pages_with(InstructionSet set, const double* src, double* dst, std::size_t m, std::size_t n,
                          std::size_t pages);

// The plain loop: the oracle that tests and benchmarks compare with.
void transpose_pages_reference(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages);
