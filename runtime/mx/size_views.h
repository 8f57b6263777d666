// The 32-bit copies of an array's size arrays that plug-ins built for 32-bit
// sizes read and write: its dimensions, and a sparse array's row indices and
// column starts.
//
// The array's own 64-bit arrays stay what the host reads. The copies live
// beside the array (ArrayState::size_views, never in its header, which strict
// mode compares byte for byte), so they stay valid as long as the 64-bit ones
// would: the dimensions until the array changes shape or dies, the indices
// until nzmax, n or the installed block changes, or the array dies.
//
// Dimensions are read-only: each mxGetDimensions writes them again in place.
// Index copies may be written. An open call handed one holds the array's
// copies (SizeViews::holders; the array is in its CallContext::viewed): while
// any call holds them the copies are the newer side, and what they hold is
// settled into the array's own indices before the host reads them: when the
// plug-in returns, when it calls the host (suspend_call), before libmx reads
// or changes the indices itself (a copy, mxSetNzmax, an index setter), and,
// for the arrays the call may change, when it ends, which also lets go. A
// crashed call lets go without settling. Once no call holds them, the array's own indices are the newer
// side, and the next call handed a copy gets it written again from them, in
// place when it fits, so a pointer kept from an earlier call sees the current
// values. A persistent array's copies written in a later call without asking
// for them again in it are not settled.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "mx.h"

namespace mexhost {

// a's dimensions as ints; raises, naming function, when one is beyond 32 bits.
const int* dims32(const mxArray* a, const char* function);
// a's row indices (starts: column starts) as ints, held by the open call;
// null when a is not sparse; raises when a value is beyond 32 bits.
int* indices32(const mxArray* a, bool starts, const char* function);
// Makes a scratch block of the call (at least nzmax, or n + 1, ints) a's
// index copy, which the array owns from now on, and settles it; raises,
// naming function, for a block that is not one or is too small.
void install_indices32(mxArray* a, bool starts, void* block, const char* function);

// Copies what a's held index copies hold into its own indices.
void settle_views(const mxArray* a);
// Column starts [from, to) from a's held 32-bit copy into its own, when the
// copy has room for them; false when there is none.
bool settle_starts(const mxArray* a, std::size_t from, std::size_t to);
// After libmx changed a's indices: its held copies are written again from them.
void refresh_views(const mxArray* a, const char* function);
// A call ends: of the arrays it holds, those it may change are settled
// (its arguments were when its plug-in returned, and may have been put back
// since); then it lets go of them all.
void settle_changeable(std::span<const mxArray* const> viewed);
void release_views(std::span<const mxArray* const> viewed);
// Notes a write into the guard zones of the 32-bit copies of the viewed arrays.
void check_view_guards(std::span<const mxArray* const> viewed, std::vector<std::string>& findings);
// For mxRealloc: the array whose index copy starts at block, with the copy's
// bytes in capacity; null when none.
const mxArray* array_viewing(const void* block, std::size_t& capacity);
// a dies: its copies are freed.
void drop_views(const mxArray* a);

}  // namespace mexhost
