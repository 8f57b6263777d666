// Arrays in fenced pages, and what a plug-in's access at a fence reached:
// the fenced strict mode's argument copies, and its report of a fault.
#include <utility>
#include <vector>

#include "array.h"
#include "array_state.h"
#include "call_context.h"
#include "fenced_blocks.h"
#include "guard_zones.h"
#include "mx_host.h"

namespace mexhost {

namespace {

// Calls visit(array, name) for a and every array it holds, elements named
// "an element of NAME"; stops when visit gives true.
template <typename Visit>
bool visit_tree(const mxArray* a, const std::string& name, Visit visit) {
  if (visit(a, name)) return true;
  std::vector<const mxArray*> pending(element_slots(a).begin(), element_slots(a).end());
  if (pending.empty()) return false;
  const std::string element_name = "an element of " + name;
  while (!pending.empty()) {
    const mxArray* next = pending.back();
    pending.pop_back();
    if (next == nullptr) continue;
    if (visit(next, element_name)) return true;
    for (mxArray* e : element_slots(next)) pending.push_back(e);
  }
  return false;
}

// The name of block as one of the blocks of a's tree, or empty.
std::string name_in_tree(const mxArray* a, const std::string& name, const void* block) {
  std::string found;
  visit_tree(a, name, [&](const mxArray* x, const std::string& x_name) {
    for (const ArrayBlock& b : blocks_of(x))
      if (b.block == block) found = block_name(x, b, x_name);
    return !found.empty();
  });
  return found;
}

// What the live fenced block f is: a block of a result, an argument, an
// array a call made, a scratch block or an array of the host.
std::string name_of_live(const FencedBlock& f, std::span<mxArray* const> results,
                         std::span<const mxArray* const> arguments) {
  for (std::size_t i = 0; i < results.size(); ++i)
    if (results[i] != nullptr && is_live_array(results[i]))
      if (std::string n = name_in_tree(results[i], "result " + std::to_string(i + 1), f.block); !n.empty()) return n;
  for (std::size_t i = 0; i < arguments.size(); ++i)
    if (arguments[i] != nullptr)
      if (std::string n = name_in_tree(arguments[i], "argument " + std::to_string(i + 1), f.block); !n.empty())
        return n + ", which is read-only";
  ArrayState& state = array_state();
  for (std::size_t d = state.depth; d-- > 0;) {
    const CallContext& c = *state.frames[d];
    for (const mxArray* a : c.created)
      for (const ArrayBlock& b : blocks_of(a))
        if (b.block == f.block) return block_name(a, b, "an array the call made");
    if (const ScratchBlock* s = c.scratch.find(f.block))
      return "a " + std::to_string(s->size) + "-byte scratch block from " + s->made_by;
    for (const ArrayPtr& v : c.fenced_handed_out)
      if (std::string n = name_in_tree(v.get(), "a variable it got from mexGetVariablePtr", f.block); !n.empty())
        return n + ", which is read-only";
  }
  for (const mxArray* a : state.live_arrays)
    for (const ArrayBlock& b : blocks_of(a))
      if (b.block == f.block) return block_name(a, b, "an array of the host");
  return "a " + std::to_string(f.bytes) + "-byte block";
}

}  // namespace

ArrayPtr fenced_copy(const mxArray* a, Fence fence) {
  ArrayState& state = array_state();
  const Fence outer = std::exchange(state.copy_fence, fence);
  ArrayPtr copy;
  try {
    copy.reset(mxDuplicateArray(a));
  } catch (...) {
    state.copy_fence = outer;
    throw;
  }
  state.copy_fence = outer;
  visit_tree(copy.get(), "", [](const mxArray* x, const std::string&) {
    for (const ArrayBlock& b : blocks_of(x))
      if (b.block != nullptr) make_read_only(b.block);
    return false;
  });
  return copy;
}

void retire_fenced_copy(ArrayPtr copy, const std::string& name) {
  if (copy == nullptr) return;
  visit_tree(copy.get(), name, [](const mxArray* x, const std::string& x_name) {
    for (const ArrayBlock& b : blocks_of(x))
      if (b.block != nullptr) name_retired(b.block, block_name(x, b, x_name));
    return false;
  });
}

std::string fenced_access(std::uintptr_t address, bool write, std::span<mxArray* const> results,
                          std::span<const mxArray* const> arguments) {
  if (array_state().fenced.by_start.empty()) return {};
  const FencedBlock* f = fenced_block_at(address);
  if (f == nullptr) return {};
  const auto start = reinterpret_cast<std::uintptr_t>(f->block);
  const std::string offset =
      "at byte " + std::to_string(static_cast<std::ptrdiff_t>(address - start)) + " from its start";
  const std::string where = address < start               ? "before the start of "
                            : address >= start + f->bytes ? "past the end of "
                                                          : "into ";
  const std::string access = write ? "wrote " : "read ";
  if (f->retired) {
    const std::string what = f->retired_as.empty() ? "a " + std::to_string(f->bytes) + "-byte block" : f->retired_as;
    return access + where + what + ", " + offset + ", after the block was freed (its pages lost all access)";
  }
  return access + where + name_of_live(*f, results, arguments) + ", " + offset;
}

}  // namespace mexhost
