/*
 * Keeps int copies of dimensions and sparse indices in one SizeViews entry per array, and moves
 * index values between them and the array's own. The entry's holders count sets the direction: at
 * zero, fill writes the copy from the array, and above zero, settle_copy writes the array from the
 * copy. Handing out or installing a copy raises the count through hold, and release_views lowers
 * it, so a call's values have to be settled before its release.
 */
#include "size_views.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "array.h"
#include "array_state.h"
#include "call_context.h"
#include "guard_zones.h"
#include "mx_host.h"
#include "sparse.h"
#include "storage.h"

namespace mexhost {

namespace {

// The starts flag picks column starts over row indices throughout. An array with 3 columns and
// nzmax 10 has 4 starts and 10 row indices; the whole nzmax is counted, not just the entries in
// use.
std::size_t index_count(const mxArray* a, bool starts) { return starts ? a->dims[1] + 1 : a->nzmax; }

std::size_t* own_indices(const mxArray* a, bool starts) { return static_cast<std::size_t*>(starts ? a->jc : a->ir); }

IndexCopy& copy_of(SizeViews& v, bool starts) { return starts ? v.jc : v.ir; }

// Writes the copy again from a's own indices, growing its block when too small.
void fill(IndexCopy& copy, const mxArray* a, bool starts, const char* function) {
  const std::size_t count = index_count(a, starts);
  const std::size_t* own = own_indices(a, starts);
  // All values are checked before any is written, so an error leaves the copy as it was.
  for (std::size_t k = 0; k < count; ++k)
    if (own[k] > static_cast<std::size_t>(INT_MAX))
      raise(std::string(function) + ": " + (starts ? "column start " : "row index ") + std::to_string(own[k]) +
            " of the array is beyond what a 32-bit index holds.");
  const std::size_t bytes = count * sizeof(int);
  // A copy that fits is rewritten in place, which keeps pointers to it valid. Otherwise the new
  // block is allocated before the old one is given up, so running out of memory leaves the old
  // copy intact.
  if (copy.capacity < bytes) {
    void* grown = allocate_zeroed(bytes);
    if (grown == nullptr) raise("Out of memory: cannot make a 32-bit copy of " + std::to_string(count) + " indices.");
    if (copy.from_scratch && call_open()) {
      scratch_blocks().retire(copy.block, copy.capacity);  // the plug-in may still write into the block it installed
    } else {
      release_zeroed(copy.block, copy.capacity);
    }
    copy = {grown, bytes, false};
  }
  int* ints = static_cast<int*>(copy.block);
  for (std::size_t k = 0; k < count; ++k) ints[k] = static_cast<int>(own[k]);
}

// The plug-in's values into a's own indices; a negative one becomes an index
// no array has, which the check of a result reports.
void settle_copy(const IndexCopy& copy, const mxArray* a, bool starts) {
  if (copy.block == nullptr) return;
  // The copy may be smaller than the array's index count: one of 40 bytes holds 10 ints, so with
  // nzmax 12 only the first 10 row indices are settled.
  const std::size_t count = std::min(index_count(a, starts), copy.capacity / sizeof(int));
  const int* ints = static_cast<const int*>(copy.block);
  std::size_t* own = own_indices(a, starts);
  for (std::size_t k = 0; k < count; ++k) own[k] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(ints[k]));
}

void settle_entry(const SizeViews& v, const mxArray* a) {
  if (v.holders == 0 || !a->sparse) return;
  settle_copy(v.ir, a, false);
  settle_copy(v.jc, a, true);
}

// Counts a hold only when hold_views says so; install_indices32 reads a count still at zero as no
// open call.
void hold(SizeViews& v, const mxArray* a) {
  if (hold_views(a)) ++v.holders;
}

}  // namespace

const int* dims32(const mxArray* a, const char* function) {
  for (std::size_t k = 0; k < a->dims.size(); ++k)
    if (a->dims[k] > static_cast<std::size_t>(INT_MAX))
      raise(std::string(function) + ": dimension " + std::to_string(k + 1) + " of the array is " +
            std::to_string(a->dims[k]) + ", beyond what a 32-bit size holds.");
  // Makes the entry when there is none, after the range check, so an error leaves earlier
  // dimensions untouched. No hold is taken, as nothing is settled back from them.
  std::vector<int>& dims = array_state().size_views[a].dims;
  dims.resize(a->dims.size());
  std::transform(a->dims.begin(), a->dims.end(), dims.begin(), [](std::size_t d) { return static_cast<int>(d); });
  return dims.data();
}

int* indices32(const mxArray* a, bool starts, const char* function) {
  if (!a->sparse) return nullptr;
  SizeViews& v = array_state().size_views[a];
  IndexCopy& copy = copy_of(v, starts);
  // A held copy is not filled again, since that would overwrite values the plug-in has written but
  // not yet settled. The hold comes after, so a fill that raises leaves the count alone.
  if (v.holders == 0 || copy.block == nullptr) fill(copy, a, starts, function);
  hold(v, a);
  return static_cast<int*>(copy.block);
}

void install_indices32(mxArray* a, bool starts, void* block, const char* function) {
  SizeViews& v = array_state().size_views[a];
  IndexCopy& copy = copy_of(v, starts);
  if (block != copy.block) {
    // Raises for an unsuitable block before the present copy is released. Passing the block
    // already installed skips this and only settles it again.
    const std::size_t size = take_index_block(block, index_count(a, starts) * sizeof(int), starts, function);
    release_zeroed(copy.block, copy.capacity);
    copy = {block, size, true};
    // The array's own starts get the room of the block, so that mxSetN may use it.
    const std::size_t room = size / sizeof(int) * sizeof(std::size_t);
    if (starts && room > a->jc_capacity)
      resize_block(a->jc, a->jc_capacity, a->jc_from_scratch, index_count(a, true) * sizeof(std::size_t), room);
  }
  hold(v, a);
  if (v.holders == 0) {  // no call open: the block is settled now and never again
    // settle_entry does nothing at zero holders, so the count is lent for this one settling.
    v.holders = 1;
    settle_entry(v, a);
    v.holders = 0;
  } else {
    settle_copy(copy, a, starts);
  }
}

void settle_views(const mxArray* a) {
  ArrayState& state = array_state();
  if (state.size_views.empty()) return;
  auto it = state.size_views.find(a);
  if (it != state.size_views.end()) settle_entry(it->second, a);
}

bool settle_starts(const mxArray* a, std::size_t from, std::size_t to) {
  ArrayState& state = array_state();
  auto it = state.size_views.find(a);
  if (it == state.size_views.end() || it->second.holders == 0) return false;
  const IndexCopy& copy = it->second.jc;
  // All or nothing: a 16-byte copy holds 4 starts, so a range ending at 5 returns false and writes
  // none.
  if (copy.block == nullptr || copy.capacity / sizeof(int) < to) return false;
  const int* ints = static_cast<const int*>(copy.block);
  std::size_t* own = own_indices(a, true);
  for (std::size_t k = from; k < to; ++k) own[k] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(ints[k]));
  return true;
}

// Rewrites only the copies that were already made. Values in them not yet settled are lost, and a
// copy that has become too small moves to a new block.
void refresh_views(const mxArray* a, const char* function) {
  ArrayState& state = array_state();
  auto it = state.size_views.find(a);
  if (it == state.size_views.end() || it->second.holders == 0 || !a->sparse) return;
  if (it->second.ir.block != nullptr) fill(it->second.ir, a, false, function);
  if (it->second.jc.block != nullptr) fill(it->second.jc, a, true, function);
}

void settle_changeable(std::span<const mxArray* const> viewed) {
  for (const mxArray* a : viewed)
    if (is_live_array(a) && writable_in_call(a)) settle_views(a);
}

void release_views(std::span<const mxArray* const> viewed) {
  ArrayState& state = array_state();
  for (const mxArray* a : viewed) {
    auto it = state.size_views.find(a);
    // Looks the array up by address without reading it, so a dead one does no harm, and the count
    // never drops below zero.
    if (it != state.size_views.end() && it->second.holders > 0) --it->second.holders;
  }
}

void check_view_guards(std::span<const mxArray* const> viewed, std::vector<std::string>& findings) {
  ArrayState& state = array_state();
  for (const mxArray* a : viewed) {
    auto it = state.size_views.find(a);
    // drop_views frees the copies of a dying array, so only live ones are examined.
    if (it == state.size_views.end() || !is_live_array(a)) continue;
    for (const auto& [copy, kind] : {std::pair{&it->second.ir, "row index"}, std::pair{&it->second.jc, "column start"}})
      if (copy->block != nullptr)
        note_guard_writes(
            copy->block, copy->capacity,
            "the " + std::to_string(copy->capacity) + "-byte 32-bit " + kind + " copy of " + described_array(a),
            findings);
  }
}

void settle_index_views() {
  for (const mxArray* a : views_held()) settle_views(a);
}

// Searches all entries and matches only the start of a copy; capacity is left unset when nothing
// matches.
const mxArray* array_viewing(const void* block, std::size_t& capacity) {
  for (const auto& [a, v] : array_state().size_views) {
    if (v.ir.block == block || v.jc.block == block) {
      capacity = v.ir.block == block ? v.ir.capacity : v.jc.capacity;
      return a;
    }
  }
  return nullptr;
}

// Erasing the entry also frees the dimension ints, so pointers from dims32 end here together with
// the index copies.
void drop_views(const mxArray* a) {
  ArrayState& state = array_state();
  if (state.size_views.empty()) return;
  auto it = state.size_views.find(a);
  if (it == state.size_views.end()) return;
  for (const IndexCopy* copy : {&it->second.ir, &it->second.jc}) release_zeroed(copy->block, copy->capacity);
  state.size_views.erase(it);
}

}  // namespace mexhost
