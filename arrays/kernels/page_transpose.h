// Page-wise transpose on bare column-major double data: src holds `pages`
// consecutive m-by-n pages, dst receives the n-by-m transpose of each, in
// the same order. src and dst do not overlap.
#pragma once

#include <cstddef>

#include "cpu_features.h"

// Results of transpose_stream_bytes() and more would not stay in the cache:
// they are written with streaming stores, which skip reading each
// destination line first. It is a third of the last-level cache (source and
// result then fill two thirds of it), and at least 4 MiB, where the size of
// that cache is unknown too: on a Zen 5 with 32 MiB of L3, results of 4 and
// 8 MiB were transposed up to 1.7 times as fast kept in the cache, and those
// of 12 MiB and more faster streamed.
inline constexpr std::size_t kLeastTransposeStreamBytes = std::size_t{4} << 20;
std::size_t transpose_stream_bytes();

// With the kernels of the best instruction set this CPU runs.
void transpose_pages(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages);

// With the kernels of the given instruction set, which the CPU must run,
// streaming results of stream_bytes and more.
void transpose_pages_with(InstructionSet set, const double* src, double* dst, std::size_t m, std::size_t n,
                          std::size_t pages, std::size_t stream_bytes = transpose_stream_bytes());

// The plain loop: the oracle that tests and benchmarks compare with.
void transpose_pages_reference(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages);
