// Ending an array's life, or making it outlive its call. A plug-in may
// destroy what its call made and did not store, what it made persistent, and
// an element of a cell or struct of its own that it replaces (replacements.cpp);
// anything else stays as it is, and strict mode reports the attempt.
#include <string>
#include <utility>

#include "array.h"
#include "call_context.h"
#include "checked.h"
#include "mx.h"

namespace mexhost {

void destroy_host_array(mxArray* a) {
  if (a == nullptr) return;
  for (mxArray* e : element_slots(a)) destroy_host_array(e);
  free_array_storage(a);
}

mxArray* create_function_handle_array(std::shared_ptr<const void> payload) {
  const std::size_t dims[2] = {1, 1};
  mxArray* a = new_array(mxFUNCTION_CLASS, false, dims);
  a->payload = std::move(payload);
  return a;
}

const void* function_handle_payload(const mxArray* a) {
  return a->class_id == mxFUNCTION_CLASS ? a->payload.get() : nullptr;
}

void destroy_call_array(mxArray* a) {
  for (mxArray* e : element_slots(a))
    if (e != nullptr) destroy_call_array(e);
  forget_created(a);
  free_array_storage(a);
}

void make_array_persistent(mxArray* a) {
  mxArray* x = checked(a, "mexMakeArrayPersistent");
  if (x->persistent) return;
  if (!created_in_call(x)) raise("mexMakeArrayPersistent was given an array the call did not create.");
  if (x->placed) raise("mexMakeArrayPersistent was given an array stored in a cell or struct.");
  set_owner(x, nullptr);
  x->persistent = true;
  forget_created(x);
}

}  // namespace mexhost

extern "C" void mxDestroyArray(mxArray* a) {
  if (a == nullptr) return;
  mxArray* x = mexhost::checked(a, "mxDestroyArray");
  if (!mexhost::call_open()) {
    mexhost::destroy_host_array(x);
  } else if (x->placed) {
    if (!mexhost::destroy_replaced_element(x))
      mexhost::note_finding("destroyed an array stored in a cell or struct; it was left in place.");
  } else if (mexhost::created_in_call(x) || x->persistent) {
    mexhost::destroy_call_array(x);
  } else {
    mexhost::note_finding(
        "destroyed an array it did not create (an argument, or one the host holds); it was left "
        "alone.");
  }
}
