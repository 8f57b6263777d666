// The blocked page transposes, one per instruction set. Each handles pages of
// any shape; the caller sends them only pages worth tiling.
#pragma once

#include <cstddef>

void transpose_blocked_sse2(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages);
void transpose_blocked_avx2(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages);
void transpose_blocked_avx512(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages);
