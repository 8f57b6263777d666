// Replacing a part of an array the plug-in made, as authors are told to:
// free or destroy the old part (its data, imaginary data, row indices,
// column starts, or an element of a cell or struct) and install a new one,
// in either order within the call. The old part stays in place until the new
// one arrives, so the array is whole whatever the host reads meanwhile; a
// part freed and never replaced is the call's error, for a host would read
// the freed memory. Blocks a setter takes out of an array are released when
// the call ends, so that the plug-in may still free them itself; an element
// replaced is destroyed then too, as any element a cell or struct drops.
#include <algorithm>
#include <string>

#include "array.h"
#include "array_state.h"
#include "call_context.h"
#include "mx_host.h"
#include "storage.h"

namespace mexhost {

namespace {

const char* part_name(ArrayPart part) {
  switch (part) {
    case ArrayPart::real: return "real data block";
    case ArrayPart::imag: return "imaginary data block";
    case ArrayPart::ir: return "row indices";
    case ArrayPart::jc: return "column starts";
    case ArrayPart::element: break;
  }
  return "element";
}

const char* setter_of(const mxArray* a, ArrayPart part) {
  switch (part) {
    case ArrayPart::real: return a->class_id == mxDOUBLE_CLASS ? "mxSetPr or mxSetData" : "mxSetData";
    case ArrayPart::imag: return a->class_id == mxDOUBLE_CLASS ? "mxSetPi or mxSetImagData" : "mxSetImagData";
    case ArrayPart::ir: return "mxSetIr";
    case ArrayPart::jc: return "mxSetJc";
    case ArrayPart::element: break;
  }
  return a->class_id == mxCELL_CLASS ? "mxSetCell" : "mxSetField";
}

// "element 3 of a cell", "field 'b' of element 2 of a struct".
std::string element_text(const mxArray* container, std::size_t slot) {
  if (container->class_id == mxCELL_CLASS) return "element " + std::to_string(slot + 1) + " of a cell";
  const std::size_t fields = container->fields.size();
  return "field '" + container->fields[slot % fields] + "' of element " + std::to_string(slot / fields + 1) +
         " of a struct";
}

bool pending(const CallContext& c, const mxArray* a, ArrayPart part, std::size_t slot) {
  return std::any_of(c.pending_parts.begin(), c.pending_parts.end(),
                     [&](const PendingPart& p) { return p.array == a && p.part == part && p.slot == slot; });
}

// The part of a live array that block is, if any.
bool find_part(const void* block, const mxArray*& holder, ArrayPart& part) {
  for (const mxArray* a : array_state().live_arrays) {
    if (holds_arrays(a)) continue;
    if (a->real == block)
      part = ArrayPart::real;
    else if (a->imag == block)
      part = ArrayPart::imag;
    else if (a->sparse && a->ir == block)
      part = ArrayPart::ir;
    else if (a->sparse && a->jc == block)
      part = ArrayPart::jc;
    else
      continue;
    holder = a;
    return true;
  }
  return false;
}

}  // namespace

bool free_replaced_part(void* block) {
  CallContext* c = open_call();
  if (c == nullptr) return false;
  auto displaced =
      std::find_if(c->displaced.begin(), c->displaced.end(), [&](const DisplacedBlock& d) { return d.block == block; });
  if (displaced != c->displaced.end()) {  // installed over already: the plug-in frees the old block itself
    release_zeroed(displaced->block, displaced->capacity);
    c->displaced.erase(displaced);
    return true;
  }
  const mxArray* a = nullptr;
  ArrayPart part = ArrayPart::real;
  if (!find_part(block, a, part) || !writable_in_call(a)) return false;
  if (pending(*c, a, part, 0)) {
    note_finding(std::string("freed the ") + part_name(part) + " of an array twice with mxFree.");
    return true;
  }
  c->pending_parts.push_back({a, part, 0,
                              std::string("freed the ") + part_name(part) + " of an array it made with mxFree and " +
                                  "never installed another with " + setter_of(a, part) +
                                  "; a host would read the freed block."});
  return true;
}

bool destroy_replaced_element(mxArray* element) {
  CallContext* c = open_call();
  if (c == nullptr) return false;
  for (const mxArray* container : array_state().live_arrays) {
    const std::span<mxArray*> slots = element_slots(container);
    const auto at = std::find(slots.begin(), slots.end(), element);
    if (at == slots.end()) continue;
    if (!writable_in_call(container)) return false;
    const auto slot = static_cast<std::size_t>(at - slots.begin());
    // Destroyed when its successor takes the slot (at the call's end, as any
    // element a cell or struct drops), so that the container stays whole.
    if (pending(*c, container, ArrayPart::element, slot)) {
      note_finding("destroyed " + element_text(container, slot) + " twice with mxDestroyArray.");
      return true;
    }
    c->pending_parts.push_back({container, ArrayPart::element, slot,
                                "destroyed " + element_text(container, slot) + " it made and installed nothing " +
                                    "in its place with " + setter_of(container, ArrayPart::element) +
                                    "; a host would read the destroyed array."});
    return true;
  }
  return false;
}

void note_part_missing(const mxArray* a, ArrayPart part, std::string missing) {
  CallContext* c = open_call();
  if (c != nullptr && !pending(*c, a, part, 0)) c->pending_parts.push_back({a, part, 0, std::move(missing)});
}

void note_part_installed(const mxArray* a, ArrayPart part, std::size_t slot) {
  CallContext* c = open_call();
  if (c == nullptr || c->pending_parts.empty()) return;
  std::erase_if(c->pending_parts,
                [&](const PendingPart& p) { return p.array == a && p.part == part && p.slot == slot; });
}

void displace_block(void* block, std::size_t capacity) {
  CallContext* c = open_call();
  if (c == nullptr || block == nullptr) return release_zeroed(block, capacity);
  c->displaced.push_back({block, capacity});
}

void settle_replacements(CallContext& c, bool report) {
  if (report)
    for (const PendingPart& p : c.pending_parts)
      if (is_live_array(p.array)) c.findings.push_back(p.missing);
  c.pending_parts.clear();
  for (const DisplacedBlock& d : c.displaced) release_zeroed(d.block, d.capacity);
  c.displaced.clear();
}

}  // namespace mexhost
