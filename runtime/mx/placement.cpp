#include "placement.h"

#include <string>
#include <vector>

#include "array.h"
#include "call_context.h"
#include "checked.h"
#include "mx_host.h"

namespace mexhost {

namespace {

// True when a is part, or holds it at any depth. Walks with a list of its
// own, so that no nesting is too deep for the stack.
bool holds(const mxArray* a, const mxArray* part) {
  std::vector<const mxArray*> pending = {a};
  while (!pending.empty()) {
    const mxArray* next = pending.back();
    pending.pop_back();
    if (next == part) return true;
    for (mxArray* e : element_slots(next))
      if (e != nullptr) pending.push_back(e);
  }
  return false;
}

}  // namespace

std::string place_of(const mxArray* a) {
  if (a->persistent) return "an array it made persistent, which it keeps (and may destroy later)";
  if (a->placed) return "an array that sits in a cell or struct already";
  return "an array this call did not make (an argument, or an array of an earlier call)";
}

void place_element(mxArray* container, mxArray*& slot, mxArray* value, const char* function) {
  if (value != nullptr) checked(value, function);
  // The container would hold itself, and every walk of it would never end.
  if (value != nullptr && holds(value, container))
    raise(std::string(function) + " cannot store a " + class_name(container->class_id) +
          " into itself or into one of its own elements.");
  if (slot == value) return;
  if (value != nullptr && (value->placed || value->persistent || (call_open() && !created_in_call(value)))) {
    note_finding(std::string("stored into a ") + class_name(container->class_id) + " " + place_of(value) +
                 "; one array can be stored in one place only (store a copy: mxDuplicateArray).");
    value = mxDuplicateArray(value);
  }
  if (slot != nullptr && call_open()) {
    release_element(slot);
  } else if (slot != nullptr) {
    slot->placed = false;
  }
  slot = value;
  note_part_installed(container, ArrayPart::element, static_cast<std::size_t>(&slot - cell_slots(container)));
  if (value != nullptr) {
    value->placed = true;
    set_owner(value, container->owner);  // a persistent container keeps what it holds
  }
}

void release_element(mxArray* element) {
  element->placed = false;
  if (!call_open()) {
    destroy_host_array(element);
  } else if (!created_in_call(element)) {
    give_to_call(element);
  }
}

}  // namespace mexhost
