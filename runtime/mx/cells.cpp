// Cell element access. A cell owns its elements, and one array has one place:
// an array that already has one is stored as a copy (and, inside a plug-in
// call, noted as misuse), so no array is ever destroyed twice.
#include <string>

#include "array.h"
#include "call_context.h"
#include "checked.h"
#include "mx.h"

using mexhost::checked;
using mexhost::raise;

extern "C" {

mxArray* mxGetCell_730(const mxArray* a, size_t index) {
  const mxArray* x = checked(a, "mxGetCell_730");
  if (x->class_id != mxCELL_CLASS || index >= x->count) return nullptr;
  return mexhost::cell_slots(x)[index];
}

void mxSetCell_730(mxArray* a, size_t index, mxArray* value) {
  mxArray* x = checked(a, "mxSetCell_730");
  if (x->class_id != mxCELL_CLASS) raise("mxSetCell_730 was given an array that is not a cell.");
  if (index >= x->count)
    raise("mxSetCell_730: index " + std::to_string(index) + " is out of range for a cell of " +
          std::to_string(x->count) + " elements.");
  if (mexhost::call_open() && !mexhost::created_in_call(x))
    raise("mxSetCell_730 was given a cell the call did not create; arguments are read-only.");
  if (value != nullptr) checked(value, "mxSetCell_730");
  mxArray*& slot = mexhost::cell_slots(x)[index];
  if (slot == value) return;
  if (value != nullptr && (value->placed || (mexhost::call_open() && !mexhost::created_in_call(value)))) {
    mexhost::note_finding("stored into a cell an array that already has a place; one array can be stored "
                          "in one place only.");
    value = mxDuplicateArray(value);
  }
  if (slot != nullptr) slot->placed = false;
  slot = value;
  if (value != nullptr) value->placed = true;
}

}  // extern "C"
