#include "placement.h"

#include "array.h"
#include "call_context.h"
#include "checked.h"
#include "mx_host.h"

namespace mexhost {

void place_element(mxArray* container, mxArray*& slot, mxArray* value, const char* function) {
  if (value != nullptr) checked(value, function);
  if (slot == value) return;
  if (value != nullptr && (value->placed || value->persistent || (call_open() && !created_in_call(value)))) {
    note_finding(std::string("stored into a ") + class_name(container->class_id) +
                 " an array that already has a place; one array can be stored in one place only.");
    value = mxDuplicateArray(value);
  }
  if (slot != nullptr && call_open()) {
    release_element(slot);
  } else if (slot != nullptr) {
    slot->placed = false;
  }
  slot = value;
  if (value != nullptr) {
    value->placed = true;
    set_owner(value, container->owner);  // a persistent container keeps what it holds
  }
}

void release_element(mxArray* element) {
  element->placed = false;
  if (!call_open()) {
    destroy_array(element);
  } else if (!created_in_call(element)) {
    give_to_call(element);
  }
}

}  // namespace mexhost
