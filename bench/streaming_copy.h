/* The streaming copy the transpose is measured against: plain stores up to
   the first 64-byte line of the destination, then whole lines by streaming
   stores, which skip reading each line before it is written, then the rest
   plainly. C, for the copy plug-in and the benchmark program alike. */
#ifndef BENCH_STREAMING_COPY_H
#define BENCH_STREAMING_COPY_H

#include <emmintrin.h>
#include <stddef.h>
#include <stdint.h>

static inline void streaming_copy(double *to, const double *from, size_t count) {
  size_t i = 0;
  for (; i < count && (uintptr_t)(to + i) % 64 != 0; ++i) to[i] = from[i];
  for (; i + 8 <= count; i += 8) {
    _mm_stream_pd(to + i, _mm_loadu_pd(from + i));
    _mm_stream_pd(to + i + 2, _mm_loadu_pd(from + i + 2));
    _mm_stream_pd(to + i + 4, _mm_loadu_pd(from + i + 4));
    _mm_stream_pd(to + i + 6, _mm_loadu_pd(from + i + 6));
  }
  for (; i < count; ++i) to[i] = from[i];
  _mm_sfence();
}

#endif
