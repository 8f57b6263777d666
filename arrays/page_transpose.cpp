/*
 * Transposes column-major m-by-n pages one after another; all entry points end in the same plain
 * loop.
 */
#include "page_transpose.h"

void transpose_pages_reference(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages) {
  const std::size_t page = m * n;
  for (std::size_t s = 0; s < pages * page; s += page) {
    for (std::size_t i = 0; i < m; ++i) {
      // For m = 2, n = 3, row 0, column 2 moves from src[s + 4] to dst[s + 2].
      for (std::size_t j = 0; j < n; ++j) dst[s + i * n + j] = src[s + i + j * m];
    }
  }
}

void transpose_pages_with(InstructionSet /*set*/, const double* src, double* dst, std::size_t m, std::size_t n,
                          std::size_t pages) {
  transpose_pages_reference(src, dst, m, n, pages);
}

void transpose_pages(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages) {
  transpose_pages_with(best_instruction_set(), src, dst, m, n, pages);
}
