#include "fields.h"

#include <cctype>

namespace mexhost::lang {

namespace {

bool is_struct(const mxArray* a) { return a != nullptr && mxGetClassID(a) == mxSTRUCT_CLASS; }

bool is_empty_matrix(const mxArray* a) {
  return mxGetClassID(a) == mxDOUBLE_CLASS && mxGetNumberOfDimensions_730(a) == 2 && mxGetM(a) == 0 && mxGetN(a) == 0;
}

// s.f needs one struct to look in.
void check_one_struct(const mxArray* s) {
  if (!is_struct(s)) throw RunError(std::string("Only a struct has fields; this is a ") + class_name_of(s) + " value.");
  if (mxGetNumberOfElements(s) != 1)
    throw RunError("A struct array of " + shape_text(s) +
                   " holds a field in each element; index one first, as s(k).f.");
}

bool is_valid_name(const std::string& name) {
  if (name.empty() || name.size() > 63 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

}  // namespace

void check_field_name(const std::string& name) {
  if (!is_valid_name(name)) throw RunError("'" + name + "' is not a field name: a letter, then letters, digits or _.");
}

Value field_of(const Value& s, const std::string& name) {
  check_one_struct(s.get());
  if (mxGetFieldNumber(s.get(), name.c_str()) < 0) throw RunError("This struct has no field '" + name + "'.");
  const mxArray* value = mxGetField_730(s.get(), 0, name.c_str());
  if (value == nullptr) return empty_double();
  return Value(s, value);  // shares the struct's ownership: no copy
}

bool has_field(const Value& s, const std::string& name) {
  return is_struct(s.get()) && mxGetFieldNumber(s.get(), name.c_str()) >= 0;
}

Value with_field(const Value& s, const std::string& name, const Value& v) {
  check_field_name(name);
  ArrayPtr copy(mxDuplicateArray(v.get()));  // before s changes: running out of memory leaves it as it was
  ArrayPtr made;
  mxArray* target = nullptr;
  if (s == nullptr || is_empty_matrix(s.get())) {
    made = ArrayPtr(mxCreateStructMatrix_730(1, 1, 0, nullptr));
    target = made.get();
  } else {
    check_one_struct(s.get());
    if (s.use_count() == 1) {
      target = const_cast<mxArray*>(s.get());  // the caller held the only reference
    } else {
      made = ArrayPtr(mxDuplicateArray(s.get()));
      target = made.get();
    }
  }
  const int field = mxAddField(target, name.c_str());
  mxArray* old = mxGetFieldByNumber_730(target, 0, field);
  mxSetFieldByNumber_730(target, 0, field, copy.release());
  destroy_host_array(old);
  return made ? share(std::move(made)) : s;
}

std::string field_name(const Value& v) {
  if (mxGetClassID(v.get()) != mxCHAR_CLASS || mxGetM(v.get()) != 1)
    throw RunError("A field name in s.(...) must be a text row.");
  return text_of(v.get());
}

Value error_value(const RunError& error) {
  const char* names[] = {"message", "identifier"};
  ArrayPtr err(mxCreateStructMatrix_730(1, 1, 2, names));
  mxSetField_730(err.get(), 0, "message", mxCreateString(error.what()));
  mxSetField_730(err.get(), 0, "identifier", mxCreateString(error.identifier().c_str()));
  return share(std::move(err));
}

}  // namespace mexhost::lang
