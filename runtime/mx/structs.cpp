// Struct arrays: every element has the same named fields, each holding an
// array or nothing. Element i's field f sits in slot i * fields + f.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "array.h"
#include "call_context.h"
#include "checked.h"
#include "mx.h"
#include "placement.h"
#include "storage.h"

using mexhost::checked;
using mexhost::raise;

namespace {

// A field name is an identifier: a letter, then letters, digits or '_', at most 63 characters.
bool is_field_name(const char* name) {
  if (name == nullptr) return false;
  const size_t length = std::strlen(name);
  if (length == 0 || length > 63) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(name[0])) return false;
  return std::all_of(name, name + length, [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

// The order of the names becomes the field numbering. The callers run this while building the
// arguments of new_array, so a bad name raises before an array exists.
std::vector<std::string> field_list(int nfields, const char** names, const char* function) {
  if (nfields < 0) raise(std::string(function) + " was given a negative number of fields.");
  if (nfields > 0 && names == nullptr) raise(std::string(function) + " was given no field names.");
  std::vector<std::string> fields;
  for (int f = 0; f < nfields; ++f) {
    if (!is_field_name(names[f]))
      raise(std::string(function) + ": field name " + std::to_string(f + 1) + " (\"" +
            (names[f] == nullptr ? "" : names[f]) + "\") is not a valid name.");
    if (std::find(fields.begin(), fields.end(), names[f]) != fields.end())
      raise(std::string(function) + ": the field name \"" + names[f] + "\" is given twice.");
    fields.emplace_back(names[f]);
  }
  return fields;
}

// The getters use this to answer a wrong class quietly, with null, 0 or -1; the setters go through
// changeable_struct, which raises.
const mxArray* struct_or_null(const mxArray* a, const char* function) {
  const mxArray* x = checked(a, function);
  return x->class_id == mxSTRUCT_CLASS ? x : nullptr;
}

int field_number(const mxArray* x, const char* name) {
  if (name == nullptr) return -1;
  auto it = std::find(x->fields.begin(), x->fields.end(), name);
  return it == x->fields.end() ? -1 : static_cast<int>(it - x->fields.begin());
}

mxArray* changeable_struct(mxArray* a, const char* function) {
  mxArray* x = checked(a, function);
  if (x->class_id != mxSTRUCT_CLASS) raise(std::string(function) + " was given an array that is not a struct.");
  if (!mexhost::writable_in_call(x))
    raise(std::string(function) + " was given a struct the call did not create; arguments are read-only.");
  return x;
}

// Gives the slot itself, so that place_element can fill it. Element 2, field 1 of a struct with 3
// fields is slot 2 * 3 + 1 = 7. Without the field test, field number 3 of element 0 would land on
// field 0 of element 1.
mxArray*& field_slot(mxArray* x, size_t index, int n, const char* function) {
  if (index >= x->count)
    raise(std::string(function) + ": index " + std::to_string(index) + " is out of range for a struct of " +
          std::to_string(x->count) + " elements.");
  if (n < 0 || static_cast<size_t>(n) >= x->fields.size())
    raise(std::string(function) + ": field number " + std::to_string(n) + " is out of range for a struct of " +
          std::to_string(x->fields.size()) + " fields.");
  return mexhost::element_slots(x)[index * x->fields.size() + static_cast<size_t>(n)];
}

// Moves the slots to a layout of fields + 1 per element, the new field's empty.
void add_field_slots(mxArray* x) {
  // The names still count the old fields here; the caller adds the new one afterwards. Two
  // elements with fields a and b go from a0 b0 a1 b1 to a0 b0 empty a1 b1 empty.
  const size_t old_fields = x->fields.size();
  const size_t bytes = mexhost::data_bytes(mxSTRUCT_CLASS, x->dims, old_fields + 1);
  auto* slots = static_cast<mxArray**>(mexhost::allocate_zeroed(bytes));
  if (slots == nullptr)
    raise("Out of memory: cannot add a field to a struct of " + std::to_string(x->count) + " elements.");
  std::span<mxArray*> old = mexhost::element_slots(x);
  for (size_t i = 0; i < x->count; ++i)
    for (size_t f = 0; f < old_fields; ++f) slots[i * (old_fields + 1) + f] = old[i * old_fields + f];
  // The old block goes back after the copy, since old still points into it, and under its
  // capacity, as bytes may be smaller after mxRemoveField.
  mexhost::release_zeroed(x->real, x->real_capacity);
  x->real = slots;
  x->real_capacity = x->bytes = bytes;
  x->real_from_scratch = false;
}

}  // namespace

extern "C" {

mxArray* mxCreateStructArray_730(size_t ndim, const size_t* dims, int nfields, const char** fieldnames) {
  const char* fn = "mxCreateStructArray_730";
  // Null dims pass when ndim is 0, as there is then nothing to read.
  if (ndim != 0 && dims == nullptr) raise(std::string(fn) + " was given no dimension values.");
  return mexhost::new_array(mxSTRUCT_CLASS, false, {dims, ndim}, field_list(nfields, fieldnames, fn));
}

mxArray* mxCreateStructMatrix_730(size_t m, size_t n, int nfields, const char** fieldnames) {
  const size_t dims[2] = {m, n};
  return mexhost::new_array(mxSTRUCT_CLASS, false, dims, field_list(nfields, fieldnames, "mxCreateStructMatrix_730"));
}

int mxGetNumberOfFields(const mxArray* a) {
  const mxArray* x = struct_or_null(a, "mxGetNumberOfFields");
  return x == nullptr ? 0 : static_cast<int>(x->fields.size());
}

const char* mxGetFieldNameByNumber(const mxArray* a, int n) {
  const mxArray* x = struct_or_null(a, "mxGetFieldNameByNumber");
  if (x == nullptr || n < 0 || static_cast<size_t>(n) >= x->fields.size()) return nullptr;
  // The text belongs to the struct: adding or removing a field can move or destroy the string
  // behind this pointer.
  return x->fields[static_cast<size_t>(n)].c_str();
}

int mxGetFieldNumber(const mxArray* a, const char* name) {
  const mxArray* x = struct_or_null(a, "mxGetFieldNumber");
  return x == nullptr ? -1 : field_number(x, name);
}

mxArray* mxGetFieldByNumber_730(const mxArray* a, size_t index, int n) {
  const mxArray* x = struct_or_null(a, "mxGetFieldByNumber_730");
  // A wrong class, index or field number gives the same null as an empty slot, so a caller cannot
  // tell them apart.
  if (x == nullptr || index >= x->count || n < 0 || static_cast<size_t>(n) >= x->fields.size()) return nullptr;
  return mexhost::element_slots(x)[index * x->fields.size() + static_cast<size_t>(n)];
}

mxArray* mxGetField_730(const mxArray* a, size_t index, const char* name) {
  const mxArray* x = struct_or_null(a, "mxGetField_730");
  if (x == nullptr) return nullptr;
  // An unknown name arrives as -1, which the range test there turns into null.
  return mxGetFieldByNumber_730(x, index, field_number(x, name));
}

void mxSetFieldByNumber_730(mxArray* a, size_t index, int n, mxArray* value) {
  const char* fn = "mxSetFieldByNumber_730";
  mxArray* x = changeable_struct(a, fn);
  mexhost::place_element(x, field_slot(x, index, n, fn), value, fn);
}

void mxSetField_730(mxArray* a, size_t index, const char* name, mxArray* value) {
  const char* fn = "mxSetField_730";
  mxArray* x = changeable_struct(a, fn);
  const int n = field_number(x, name);
  // Tested here so that the message can give the name; field_slot would report just number -1.
  if (n < 0) raise(std::string(fn) + ": the struct has no field \"" + (name == nullptr ? "" : name) + "\".");
  mexhost::place_element(x, field_slot(x, index, n, fn), value, fn);
}

int mxAddField(mxArray* a, const char* name) {
  mxArray* x = changeable_struct(a, "mxAddField");
  // A bad name gives -1 and a known one its present number; both leave the struct unchanged.
  if (!is_field_name(name)) return -1;
  const int existing = field_number(x, name);
  if (existing >= 0) return existing;
  // The slots come first: add_field_slots reads the old field count, and if it runs out of memory
  // the names still match the slots.
  add_field_slots(x);
  x->fields.emplace_back(name);
  return static_cast<int>(x->fields.size() - 1);
}

void mxRemoveField(mxArray* a, int n) {
  mxArray* x = changeable_struct(a, "mxRemoveField");
  const size_t fields = x->fields.size();
  // This also refuses a struct without fields, so the remainder below is never taken by zero.
  if (n < 0 || static_cast<size_t>(n) >= fields)
    raise("mxRemoveField: field number " + std::to_string(n) + " is out of range for a struct of " +
          std::to_string(fields) + " fields.");
  const size_t gone = static_cast<size_t>(n);
  std::span<mxArray*> slots = mexhost::element_slots(x);
  // Closes the gaps in place. Since to never passes from, no slot is overwritten before it is
  // read. Removing field 1 of 3 from two elements moves slots 0, 2, 3, 5 to 0, 1, 2, 3.
  size_t to = 0;
  for (size_t from = 0; from < slots.size(); ++from) {
    if (from % fields == gone) {
      if (slots[from] != nullptr) mexhost::release_element(slots[from]);
    } else {
      slots[to++] = slots[from];
    }
  }
  // real_capacity stays, because the block keeps its size and release_zeroed needs that size.
  x->bytes = to * sizeof(mxArray*);
  // Later fields move down by one, so field numbers a plug-in looked up before may now name
  // another field.
  x->fields.erase(x->fields.begin() + n);
}

}  // extern "C"
