// The blocked page transpose: one portable driver around the tile transpose
// of each instruction set. Every page_transpose_SET.h defines a
// TransposeTile type (the Tile below) in an anonymous namespace, and
// kernels_of_set.cpp, compiled once per set, instantiates transpose_blocked
// with it; this driver lives in an anonymous namespace too, so no code is
// shared between objects compiled for different sets.
//
// What a Tile supplies: the width's operations, its tile and its tuning
//   Vector, lanes          one register of `lanes` doubles (a line is 8)
//   load(p), store(p, v)   unaligned; stream(p, v) streams past the cache to
//                          a lanes-aligned p
//   blend_leading(count, carry, from)
//                          lanes [0, count) of carry, the rest of from, for
//                          count in [1, lanes)
//   rows, transpose(src, m, dst, n, stream)
//                          the tile: source rows [0, rows) by columns [0, 8)
//                          of a page with column stride m into destination
//                          rows [0, rows), columns [0, 8) with row stride n;
//                          each destination run of eight doubles stored
//                          whole (by stream when `stream` is set, else store)
//   stage_large_pages      whether large streamed pages go through the
//                          staging block (transpose_page_staged)
//   prefetched_strips      how many strips of the next staged block are
//                          fetched while one streams out
// Everything else (the blocks, the staging, the realigned strips, the
// streamed lines and the prefetch) is written once, here, over the width.
//
// The blocks: tiles are taken in stacks of kLineRows source rows (one line
// of a column; a stack of one tile where a tile is that tall), stacks in
// blocks of kBlockRows source rows by kBlockColumns source columns. Each
// source line is read whole by one stack, and the destination lines a stack
// row leaves are continued by the next stack to its right. Rows and columns
// past the last whole tile are copied element by element. Pages
// of up to kPrefetchBytes are read across, a line from each column, which
// the hardware prefetcher does not follow: each tile asks for as many lines
// of the next page, in order, as it read of its own.
//
// Large pages of a streamed result may go through a staging block instead
// (Tile::stage_large_pages): see transpose_page_staged.
//
// Streaming: a result the caller says would not stay in the cache
// (transpose_stream_bytes) is written with streaming stores, which skip
// reading each destination line first. Those need whole aligned lines: when destination
// rows do not start on a 64-byte line (a row length not a multiple of 8, or
// a misaligned result), each strip of rows is staged in a buffer with the
// destination's alignment and its whole lines streamed from there.
#pragma once

#include <cstddef>
#include <cstdint>

#include <emmintrin.h>

#include "packing_space.h"
#include "page_transpose.h"

namespace {

constexpr std::size_t kBlockRows = 256;
constexpr std::size_t kBlockColumns = 128;
constexpr std::size_t kPrefetchBytes = 64 << 10;
constexpr std::size_t kLineRows = 8;  // doubles in a 64-byte line
// The staged blocks of large pages: 4 KiB runs of each source column read,
// 512-byte runs of each result row written, 256 KiB staged (within L2),
// and a part line carried over for each row.
constexpr std::size_t kStagedRows = 512;
constexpr std::size_t kStagedColumns = 64;
constexpr std::size_t kStageDoubles = kStagedRows * (kStagedColumns + 8);

// Doubles from the last 64-byte boundary at or before p.
std::size_t misalignment(const double* p) { return reinterpret_cast<std::uintptr_t>(p) / sizeof(double) % 8; }

// A tile's store of one vector: streamed or plain.
template <class Tile, class Vector>
void put(double* at, Vector v, bool stream) {
  if (stream) {
    Tile::stream(at, v);
  } else {
    Tile::store(at, v);
  }
}

// One 64-byte line of eight doubles streamed from `from` (any alignment) to
// the line at `to`.
template <class Tile>
void stream_line(double* to, const double* from) {
#pragma GCC unroll 8
  for (std::size_t t = 0; t < 8; t += Tile::lanes) Tile::stream(to + t, Tile::load(from + t));
}

// The line at `to` from carry[0, lead) then from[0, 8 - lead), for lead in
// [1, 8); the doubles just before `from` must be readable. Taken from
// registers, never through a line built in memory, whose fresh stores a
// wide load would wait for.
template <class Tile>
void stream_joined_line(double* to, const double* carry, const double* from, std::size_t lead) {
#pragma GCC unroll 8
  for (std::size_t t = 0; t < 8; t += Tile::lanes) {
    const auto c = Tile::load(carry + t), f = Tile::load(from - lead + t);
    Tile::stream(to + t, t + Tile::lanes <= lead ? c : t >= lead ? f : Tile::blend_leading(lead - t, c, f));
  }
}

// Destination rows that do not start on a line boundary: a strip of
// Tile::rows rows by columns [j0, j1) is transposed into a staging area laid
// out with the destination's alignment, then its whole lines are streamed.
// Each row's last part line waits in carry for the strip to its right; the
// part lines at the row's two ends are stored plainly.
template <class Tile>
void transpose_strip_realigned(const double* src, std::size_t m, double* dst, std::size_t n, std::size_t j0,
                               std::size_t j1, std::size_t row_end, double (*carry)[8]) {
  constexpr std::size_t rows = Tile::rows;
  // Congruent to n modulo 8, so that staged rows share the destination rows' alignments.
  const std::size_t stride = kBlockColumns + 16 + n % 8;
  alignas(64) double stage[rows * (kBlockColumns + 24)];
  double* staged = stage + 8 + misalignment(dst);
  for (std::size_t j = j0; j < j1; j += 8) Tile::transpose(src + j * m, m, staged + (j - j0), stride, false);

  for (std::size_t r = 0; r < rows; ++r) {
    double* row = dst + r * n;
    const std::size_t lead = misalignment(row + j0);
    double* start = staged + r * stride;  // column j0
    double* line = start - lead;          // on a line boundary, as is row + j0 - lead
    for (std::size_t k = 0; k < lead; ++k) line[k] = carry[r][k];
    const std::size_t lines = (lead + (j1 - j0)) / 8;
    std::size_t l = 0;
    if (j0 == 0 && lead != 0) {
      for (std::size_t k = lead; k < 8; ++k) row[k - lead] = start[k - lead];
      l = 1;
    }
    for (; l < lines; ++l) stream_line<Tile>(row + j0 - lead + 8 * l, line + 8 * l);
    const double* rest = line + 8 * lines;  // the last lead columns of the strip
    for (std::size_t k = 0; k < lead; ++k) {
      if (j1 == row_end) {
        row[j1 - lead + k] = rest[k];
      } else {
        carry[r][k] = rest[k];
      }
    }
  }
}

// Columns [j0, j1) of one result row, staged at `from`, in whole lines by
// streaming stores. When the row is off the line boundary, the line it
// shares with the run to its left is completed from that run's last part
// line, kept in carry, and this run's own last part line is kept there for
// the run to its right; at the row's ends (column 0 and row_end) the part
// lines are stored plainly.
template <class Tile>
void stream_staged_run(const double* from, double* row, std::size_t j0, std::size_t j1, std::size_t row_end,
                       double* carry) {
  const std::size_t lead = misalignment(row + j0);  // the carried doubles before column j0
  std::size_t k = 0;
  if (lead != 0) {
    k = 8 - lead;  // runs are at least a line long
    if (j0 == 0) {
      for (std::size_t t = 0; t < k; ++t) row[t] = from[t];
    } else {
      stream_joined_line<Tile>(row + j0 - lead, carry, from, lead);
    }
  }
  for (; j1 - j0 - k >= 8; k += 8) stream_line<Tile>(row + j0 + k, from + k);
  for (std::size_t t = 0; k + t < j1 - j0; ++t) {
    if (j1 == row_end) {
      row[j0 + k + t] = from[k + t];
    } else {
      carry[t] = from[k + t];
    }
  }
}

// A streamed page of at least kStagedRows rows, its whole tiles (rows
// [0, tiled_m), columns [0, tiled_n)) in blocks of kStagedRows rows by
// kStagedColumns columns. Each block is transposed down one strip of eight
// columns after another, so that eight columns are read at a time, in long
// runs the hardware prefetcher follows, into a cached staging block whose
// rows are then streamed out, one run at a time. (Tiles straight into the
// result read a line from each of many columns and write short pieces of
// many rows; at a power-of-two stride that runs at a third of a copy's speed.)
template <class Tile>
void transpose_page_staged(const double* s, double* d, std::size_t m, std::size_t n, std::size_t tiled_m,
                           std::size_t tiled_n, double* space) {
  // The carry first: the doubles just before the block's first row are readable.
  double* carry = space;
  double* stage = space + 8 * kStagedRows;
  for (std::size_t i0 = 0; i0 < tiled_m; i0 += kStagedRows) {
    const std::size_t i1 = i0 + kStagedRows < tiled_m ? i0 + kStagedRows : tiled_m;
    for (std::size_t j0 = 0; j0 < tiled_n; j0 += kStagedColumns) {
      const std::size_t j1 = j0 + kStagedColumns < tiled_n ? j0 + kStagedColumns : tiled_n;
      for (std::size_t j = j0; j < j1; j += 8) {
        for (std::size_t i = i0; i < i1; i += Tile::rows)
          Tile::transpose(s + i + j * m, m, stage + (i - i0) * kStagedColumns + (j - j0), kStagedColumns, false);
      }
      // The next block's first strips, a line of them per strip before each
      // row's run, so that reads from memory overlap the streaming stores.
      const bool last_of_rows = j1 == tiled_n;
      const std::size_t next_i0 = last_of_rows ? i1 : i0, next_j0 = last_of_rows ? 0 : j1;
      const std::size_t next_i1 = next_i0 + kStagedRows < tiled_m ? next_i0 + kStagedRows : tiled_m;
      const std::size_t strips_left = (tiled_n - next_j0) / 8;
      const std::size_t strips = Tile::prefetched_strips < strips_left ? Tile::prefetched_strips : strips_left;
      const std::size_t line_rows = next_i0 < tiled_m ? (next_i1 - next_i0 + 7) / 8 : 0;
      const std::size_t ahead = strips * 8 * line_rows;
      for (std::size_t i = i0, k = 0; i < i1; ++i) {
        for (std::size_t q = 0; q < strips && k < ahead; ++q, ++k)
          __builtin_prefetch(s + next_i0 + k / 8 % line_rows * 8 + (next_j0 + k / (8 * line_rows) * 8 + k % 8) * m);
        stream_staged_run<Tile>(stage + (i - i0) * kStagedColumns, d + i * n, j0, j1, tiled_n, carry + 8 * (i - i0));
      }
    }
  }
}

// With Tile::stage_large_pages, streamed pages of kStagedRows rows or more
// go through transpose_page_staged.
template <class Tile>
void transpose_blocked(const double* src, double* dst, std::size_t m, std::size_t n, std::size_t pages, bool stream) {
  constexpr std::size_t rows = Tile::rows;
  const std::size_t page = m * n;
  const bool realign = stream && (misalignment(dst) != 0 || n % 8 != 0);
  double* stage = Tile::stage_large_pages && stream && m >= kStagedRows ? take_packing_space(kStageDoubles) : nullptr;
  // Tiles in stacks of one source line's height, each stack's tiles one
  // after another at the same columns: a source line is read whole while it
  // is cached, even where columns a power of two apart share a few cache sets.
  // The last stack of a block may be shorter, down to one tile.
  constexpr std::size_t stack = rows > kLineRows ? rows : kLineRows;
  const std::size_t tiled_m = m / rows * rows;
  const std::size_t tiled_n = n / 8 * 8;
  double carry[kBlockRows][8];
  for (std::size_t p = 0; p < pages; ++p) {
    const double* s = src + p * page;
    double* d = dst + p * page;
    // Small pages: the next is fetched while this one is transposed.
    const std::size_t page_ahead = p + 1 < pages && page * sizeof(double) <= kPrefetchBytes ? page : 0;
    std::size_t ahead = 0;
    if (stage != nullptr) transpose_page_staged<Tile>(s, d, m, n, tiled_m, tiled_n, stage);
    for (std::size_t i0 = 0; stage == nullptr && i0 < tiled_m; i0 += kBlockRows) {
      const std::size_t i1 = i0 + kBlockRows < tiled_m ? i0 + kBlockRows : tiled_m;
      for (std::size_t j0 = 0; j0 < tiled_n; j0 += kBlockColumns) {
        const std::size_t j1 = j0 + kBlockColumns < tiled_n ? j0 + kBlockColumns : tiled_n;
        for (std::size_t i = i0; i < i1; i += stack) {
          const std::size_t stack_end = i + stack < i1 ? i + stack : i1;
          if (realign) {
            for (std::size_t t = i; t < stack_end; t += rows)
              transpose_strip_realigned<Tile>(s + t, m, d + t * n, n, j0, j1, tiled_n, carry + (t - i0));
            continue;
          }
          // Destination rows left to right: each stack continues the lines of the last.
          for (std::size_t j = j0; j < j1; j += 8) {
            for (std::size_t t = i; t < stack_end; t += rows) {
              Tile::transpose(s + t + j * m, m, d + j + t * n, n, stream);
              for (std::size_t r = 0; r < rows && ahead < page_ahead; ++r, ahead += 8)
                __builtin_prefetch(s + page + ahead);
            }
          }
        }
      }
    }
    for (std::size_t i = tiled_m; i < m; ++i) {
      for (std::size_t j = 0; j < tiled_n; ++j) d[j + i * n] = s[i + j * m];
    }
    for (std::size_t j = tiled_n; j < n; ++j) {
      for (std::size_t i = 0; i < m; ++i) d[j + i * n] = s[i + j * m];
    }
  }
  if (stream) _mm_sfence();  // the streamed stores before the return
  give_back_packing_space(stage);
}

}  // namespace
