// Cell element access.
#include <string>

#include "array.h"
#include "call_context.h"
#include "checked.h"
#include "mx.h"
#include "placement.h"

using mexhost::checked;
using mexhost::raise;

extern "C" {

mxArray* mxGetCell_730(const mxArray* a, size_t index) {
  const mxArray* x = checked(a, "mxGetCell_730");
  // A wrong class or an index past the end gives null, just as a slot holding null does, so a
  // caller cannot tell them apart; the setter raises instead.
  if (x->class_id != mxCELL_CLASS || index >= x->count) return nullptr;
  return mexhost::cell_slots(x)[index];
}

void mxSetCell_730(mxArray* a, size_t index, mxArray* value) {
  mxArray* x = checked(a, "mxSetCell_730");
  if (x->class_id != mxCELL_CLASS) raise("mxSetCell_730 was given an array that is not a cell.");
  // The index is linear over all dimensions: a 2x3 cell takes 0 to 5. This must come before the
  // slot is looked up below.
  if (index >= x->count)
    raise("mxSetCell_730: index " + std::to_string(index) + " is out of range for a cell of " +
          std::to_string(x->count) + " elements.");
  if (!mexhost::writable_in_call(x))
    raise("mxSetCell_730 was given a cell the call did not create; arguments are read-only.");
  mexhost::place_element(x, mexhost::cell_slots(x)[index], value, "mxSetCell_730");
}

}  // extern "C"
