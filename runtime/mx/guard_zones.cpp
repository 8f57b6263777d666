/*
 * Turns writes seen in the guard zones into findings in words. An array is split into its blocks,
 * each is checked, and each side written adds one finding to the caller's list, so several checks
 * can share a list. A single block takes the same path under a name given by the caller. Cells and
 * structs are followed down through their elements.
 */
#include "guard_zones.h"

#include <array>

#include "array.h"
#include "mx_host.h"
#include "storage.h"

namespace mexhost {

namespace {

std::string offsets(const GuardWrite& w) {
  if (w.first == w.last) return "at byte " + std::to_string(w.first) + " from its start";
  return "at bytes " + std::to_string(w.first) + " to " + std::to_string(w.last) + " from its start";
}

// Checks one block; what() names it, made only when a write is seen.
template <typename What>
void check_block(void* block, std::size_t bytes, What what, std::vector<std::string>& findings) {
  // An array without some part, such as imaginary data, has a null block for it.
  if (block == nullptr) return;
  const GuardWrites w = check_guard_zones(block, bytes);
  if (!w.before.seen && !w.past.seen) return;
  const std::string named = what();
  if (w.before.seen) findings.push_back("wrote before the start of " + named + ", " + offsets(w.before) + ".");
  if (w.past.seen) findings.push_back("wrote past the end of " + named + ", " + offsets(w.past) + ".");
}

}  // namespace

// Sizes are the allocated capacities, not the bytes in use, since the zones lie around the whole
// allocation; a finding can thus name more bytes than the shape needs.
std::array<ArrayBlock, 4> blocks_of(const mxArray* a) {
  return {{{a->real, a->real_capacity, holds_arrays(a) ? "element" : "data"},
           {a->imag, a->imag_capacity, "imaginary data"},
           {a->ir, a->ir_capacity, "row index"},
           {a->jc, a->jc_capacity, "column start"}}};
}

std::string block_name(const mxArray* a, const ArrayBlock& b, const std::string& name) {
  return "the " + std::to_string(b.bytes) + "-byte " + b.kind + " block of " + name + ", " + described_array(a);
}

void check_own_guards(const mxArray* a, const std::string& name, std::vector<std::string>& findings) {
  for (const ArrayBlock& b : blocks_of(a))
    check_block(
        b.block, b.bytes, [&] { return block_name(a, b, name); }, findings);
}

void note_guard_writes(void* block, std::size_t bytes, const std::string& what, std::vector<std::string>& findings) {
  check_block(
      block, bytes, [&] { return what; }, findings);
}

void check_array_guards(const mxArray* a, const std::string& name, std::vector<std::string>& findings) {
  check_own_guards(a, name, findings);
  // Elements at any depth, with a list of its own so that no nesting is too deep for the stack.
  std::vector<const mxArray*> pending(element_slots(a).begin(), element_slots(a).end());
  if (pending.empty()) return;
  // One name serves every depth: an element of a cell inside result 1 is still "an element of
  // result 1".
  const std::string element_name = "an element of " + name;
  while (!pending.empty()) {
    const mxArray* next = pending.back();
    pending.pop_back();
    if (next == nullptr) continue;
    check_own_guards(next, element_name, findings);
    for (mxArray* e : element_slots(next)) pending.push_back(e);
  }
}

std::vector<std::string> guard_zone_writes(const mxArray* a, const std::string& name) {
  std::vector<std::string> findings;
  // Liveness is tested before the walk reads any field; a null or destroyed array gives no
  // findings.
  if (a != nullptr && is_live_array(a)) check_array_guards(a, name, findings);
  return findings;
}

std::string described_array(const mxArray* a) {
  // The length test asks whether the leading digit group has two digits: 11000 has five digits and
  // takes "an", while 1100 has four and takes "a".
  const std::string first = std::to_string(a->dims[0]);
  // "an 8x1", "an 11x2", "an 18000x1": said with a vowel first.
  const bool vowel = first[0] == '8' || (first.size() % 3 == 2 && (first.starts_with("11") || first.starts_with("18")));
  return (vowel ? "an " : "a ") + shape_text(a) + (a->sparse ? " sparse" : "") + (a->complex ? " complex" : "") + " " +
         class_name(a->class_id) + " array";
}

}  // namespace mexhost
