// The pages no tile fits, and the table of the blocked transposes.
#include "page_transpose.h"

#include <emmintrin.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The blocked transposes, one per instruction set, of page_transpose_SET.h (kernels_of_set.cpp).
// Each handles pages of any shape; they are sent only pages worth tiling.
#define INSTRUCTION_SET(name, ...)                                                                               \
  void transpose_blocked_##name(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages, \
                                bool stream);
#include "instruction_sets.def"
#undef INSTRUCTION_SET

namespace {

using BlockedTranspose = void (*)(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages,
                                  bool stream);

// In the order of the sets.
constexpr BlockedTranspose kKernels[] = {
#define INSTRUCTION_SET(name, ...) transpose_blocked_##name,
#include "instruction_sets.def"
#undef INSTRUCTION_SET
};

// Pages this small hold less than a tile: one table of where each element
// comes from serves every page, with no per-page set-up.
constexpr std::size_t kSmallPage = 64;

// A row or column too large for the cache: plain stores up to the
// destination's first 64-byte line, then whole lines by streaming stores
// (SSE2, which every x86-64 CPU runs and which moves a line as fast as any
// wider store), then the rest plainly. (Small pages gain nothing from
// streaming element by element or through a staging buffer: the gather of
// their elements limits them; only 2x3 pages have shuffles of their own.)
void copy_streamed(const double* src, double* dst, std::size_t count) {
  std::size_t t = 0;
  for (; t < count && reinterpret_cast<std::uintptr_t>(dst + t) % 64 != 0; ++t) dst[t] = src[t];
  for (; count - t >= 8; t += 8) {
    for (std::size_t k = 0; k < 8; k += 2) _mm_stream_pd(dst + t + k, _mm_loadu_pd(src + t + k));
  }
  for (; t < count; ++t) dst[t] = src[t];
  _mm_sfence();
}

// Streamed pages of two rows by three columns, the result on a 16-byte
// boundary: each page's three column pairs give its three row-ordered pairs
// by one shuffle each, streamed (the table below stores plainly, reading
// every result line first).
void transpose_2x3_pages_streamed(const double* src, double* dst, std::size_t pages) {
  for (std::size_t s = 0; s < pages * 6; s += 6) {
    const __m128d c0 = _mm_loadu_pd(src + s), c1 = _mm_loadu_pd(src + s + 2), c2 = _mm_loadu_pd(src + s + 4);
    _mm_stream_pd(dst + s, _mm_unpacklo_pd(c0, c1));        // row 0, columns 0 and 1
    _mm_stream_pd(dst + s + 2, _mm_shuffle_pd(c2, c0, 2));  // row 0 column 2, row 1 column 0
    _mm_stream_pd(dst + s + 4, _mm_unpackhi_pd(c1, c2));    // row 1, columns 1 and 2
  }
  _mm_sfence();
}

void transpose_small_pages(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages) {
  const std::size_t page = m * n;
  std::uint32_t from[kSmallPage];
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < n; ++j) from[i * n + j] = static_cast<std::uint32_t>(i + j * m);
  }
  for (std::size_t s = 0; s < pages * page; s += page) {
    for (std::size_t t = 0; t < page; ++t) dst[s + t] = src[s + from[t]];
  }
}

// The first line of a small file, as text; empty when it cannot be read.
// (Plain system calls: the plug-ins that link this need no newer C++
// runtime than the oldest supported.)
void read_line(const char* path, char* text, std::size_t capacity) {
  text[0] = '\0';
  const int file = open(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return;
  const ssize_t got = read(file, text, capacity - 1);
  close(file);
  text[got > 0 ? got : 0] = '\0';
}

// The size of the last-level cache the first CPU reaches, as the kernel
// describes its caches; 0 when it does not. (The C library's own answer
// counts the L3 of every core complex of a package, where a core reaches
// only its own.)
std::size_t last_level_cache_bytes() {
  std::size_t bytes = 0;
  long deepest = 0;
  for (int index = 0; index < 16; ++index) {
    char path[96], level[32], size[32];
    std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu0/cache/index%d/level", index);
    read_line(path, level, sizeof level);
    std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu0/cache/index%d/size", index);
    read_line(path, size, sizeof size);
    char* unit = nullptr;
    const long depth = std::strtol(level, nullptr, 10);
    const unsigned long count = std::strtoul(size, &unit, 10);
    if (depth <= 0 || count == 0 || depth < deepest) continue;
    const std::size_t scale = *unit == 'K' ? 1024 : *unit == 'M' ? 1024 * 1024 : 1;
    deepest = depth;
    bytes = count * scale;
  }
  return bytes;
}

}  // namespace

void transpose_pages_reference(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages) {
  const std::size_t page = m * n;
  for (std::size_t s = 0; s < pages * page; s += page) {
    for (std::size_t i = 0; i < m; ++i) {
      for (std::size_t j = 0; j < n; ++j) dst[s + i * n + j] = src[s + i + j * m];
    }
  }
}

std::size_t transpose_stream_bytes() {
  static const std::size_t bytes = [] {
    const std::size_t third = last_level_cache_bytes() / 3;
    return third > kLeastTransposeStreamBytes ? third : kLeastTransposeStreamBytes;
  }();
  return bytes;
}

void transpose_pages_with(InstructionSet set, const double* src, double* dst, std::size_t m, std::size_t n,
                          std::size_t pages, std::size_t stream_bytes) {
  const std::size_t count = m * n * pages;
  if (count == 0) return;
  const bool stream = count * sizeof(double) >= stream_bytes;
  // A single row or column per page is already in its transposed order.
  if (m == 1 || n == 1) {
    if (stream) {
      copy_streamed(src, dst, count);
    } else {
      std::memcpy(dst, src, count * sizeof(double));
    }
    return;
  }
  if (m == 2 && n == 3 && stream && reinterpret_cast<std::uintptr_t>(dst) % 16 == 0) {
    transpose_2x3_pages_streamed(src, dst, pages);
    return;
  }
  if (m * n <= kSmallPage) {
    transpose_small_pages(src, dst, m, n, pages);
    return;
  }
  kKernels[static_cast<std::size_t>(set)](src, dst, m, n, pages, stream);
}

void transpose_pages(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages) {
  transpose_pages_with(best_instruction_set(), src, dst, m, n, pages);
}
