// The reading functions and tests of the array interface.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "array.h"
#include "call_context.h"
#include "checked.h"
#include "mx.h"

using mexhost::checked;

namespace {

// a, checked, for a function that tells the plug-in its class.
const mxArray* class_asked(const mxArray* a, const char* function) {
  const mxArray* x = checked(a, function);
  mexhost::note_class_asked(x);
  return x;
}

bool is_class(const mxArray* a, mxClassID id, const char* function) { return class_asked(a, function)->class_id == id; }

// Cells and structs hold arrays, and a function handle holds what only the
// host reads: none has a data block to hand out.
bool has_no_data(const mxArray* a) { return mexhost::holds_arrays(a) || a->class_id == mxFUNCTION_CLASS; }

// The data block of x, handed out as double by function (mxGetPr, mxGetPi).
double* as_doubles(const mxArray* x, void* block, const char* function) {
  // A sparse array's blocks hold its nzmax values (at least one), whatever its shape.
  const bool empty = x->sparse ? x->nzmax == 0 : x->count == 0;
  double* data = has_no_data(x) || empty ? nullptr : static_cast<double*>(block);
  if (x->class_id != mxDOUBLE_CLASS) mexhost::note_read_as(x, function, "double", data == nullptr);
  if (data != nullptr) mexhost::note_values_read(x, function);
  return data;
}

// The data block of x if it is of class id, else null; either way the call
// learns whether it is.
template <typename T>
T* data_of_class(const mxArray* x, mxClassID id, const char* function) {
  if (x->class_id == id) {
    mexhost::note_class_asked(x);
    mexhost::note_values_read(x, function);
    return static_cast<T*>(x->real);
  }
  mexhost::note_read_as(x, function, mexhost::class_name(id), true);
  return nullptr;
}

template <typename T>
double first_as_double(const void* data) {
  T value;
  std::memcpy(&value, data, sizeof value);
  return static_cast<double>(value);
}

}  // namespace

extern "C" {

mxClassID mxGetClassID(const mxArray* a) { return class_asked(a, "mxGetClassID")->class_id; }

const char* mxGetClassName(const mxArray* a) { return mexhost::class_name(class_asked(a, "mxGetClassName")->class_id); }

bool mxIsClass(const mxArray* a, const char* name) {
  const mxArray* x = class_asked(a, "mxIsClass");
  return name != nullptr && std::strcmp(mexhost::class_name(x->class_id), name) == 0;
}

// The interface with separate complex parts hands out the data block of any
// class through these two; plug-ins write integer results through them.
// Strict mode notes an argument of another class read through them.
double* mxGetPr(const mxArray* a) {
  mxArray* x = checked(a, "mxGetPr");
  mexhost::make_separate(x);  // read in the separate layout
  return as_doubles(x, x->real, "mxGetPr");
}

double* mxGetPi(const mxArray* a) {
  mxArray* x = checked(a, "mxGetPi");
  mexhost::make_separate(x);
  return as_doubles(x, x->imag, "mxGetPi");
}

void* mxGetData(const mxArray* a) {
  mxArray* x = checked(a, "mxGetData");
  mexhost::make_separate(x);
  if (has_no_data(x)) return nullptr;
  mexhost::note_values_read(x, "mxGetData");
  return x->real;
}

void* mxGetImagData(const mxArray* a) {
  mxArray* x = checked(a, "mxGetImagData");
  mexhost::make_separate(x);
  if (x->imag != nullptr) mexhost::note_values_read(x, "mxGetImagData");
  return x->imag;
}

mxLogical* mxGetLogicals(const mxArray* a) {
  return data_of_class<mxLogical>(checked(a, "mxGetLogicals"), mxLOGICAL_CLASS, "mxGetLogicals");
}

mxChar* mxGetChars(const mxArray* a) {
  return data_of_class<mxChar>(checked(a, "mxGetChars"), mxCHAR_CLASS, "mxGetChars");
}

double mxGetScalar(const mxArray* a) {
  const mxArray* x = checked(a, "mxGetScalar");
  if (has_no_data(x))
    mexhost::raise(std::string("mxGetScalar was given a ") + mexhost::class_name(x->class_id) +
                   " array, which holds no numbers.");
  if (x->count == 0) return 0;
  switch (x->class_id) {
    case mxDOUBLE_CLASS: return first_as_double<double>(x->real);
    case mxSINGLE_CLASS: return first_as_double<float>(x->real);
    case mxINT8_CLASS: return first_as_double<std::int8_t>(x->real);
    case mxUINT8_CLASS: return first_as_double<std::uint8_t>(x->real);
    case mxINT16_CLASS: return first_as_double<std::int16_t>(x->real);
    case mxUINT16_CLASS: return first_as_double<std::uint16_t>(x->real);
    case mxINT32_CLASS: return first_as_double<std::int32_t>(x->real);
    case mxUINT32_CLASS: return first_as_double<std::uint32_t>(x->real);
    case mxINT64_CLASS: return first_as_double<std::int64_t>(x->real);
    case mxUINT64_CLASS: return first_as_double<std::uint64_t>(x->real);
    case mxCHAR_CLASS: return first_as_double<mxChar>(x->real);
    case mxLOGICAL_CLASS: return first_as_double<mxLogical>(x->real);
    default: return 0;
  }
}

size_t mxGetM(const mxArray* a) { return checked(a, "mxGetM")->dims[0]; }

size_t mxGetN(const mxArray* a) {
  const mxArray* x = checked(a, "mxGetN");
  size_t n = 1;
  for (size_t k = 1; k < x->dims.size(); ++k) n *= x->dims[k];
  return n;
}

size_t mxGetNumberOfElements(const mxArray* a) { return checked(a, "mxGetNumberOfElements")->count; }

size_t mxGetNumberOfDimensions_730(const mxArray* a) { return checked(a, "mxGetNumberOfDimensions_730")->dims.size(); }

const size_t* mxGetDimensions_730(const mxArray* a) { return checked(a, "mxGetDimensions_730")->dims.data(); }

size_t mxGetElementSize(const mxArray* a) {
  return mexhost::element_size(class_asked(a, "mxGetElementSize")->class_id);
}

size_t mxCalcSingleSubscript_730(const mxArray* a, size_t nsubs, const size_t* subs) {
  const char* fn = "mxCalcSingleSubscript_730";
  const mxArray* x = checked(a, fn);
  if (nsubs != 0 && subs == nullptr) mexhost::raise(std::string(fn) + " was given no subscripts.");
  // Subscripts beyond the dimensions stand for trailing singletons; fewer
  // subscripts than dimensions fold the rest into the last one given.
  size_t offset = 0;
  size_t stride = 1;
  for (size_t k = 0; k < nsubs; ++k) {
    size_t extent = 1;
    if (k < x->dims.size()) extent = x->dims[k];
    if (k + 1 == nsubs)
      for (size_t j = k + 1; j < x->dims.size(); ++j) extent *= x->dims[j];
    if (subs[k] >= extent)
      mexhost::raise(std::string(fn) + ": subscript " + std::to_string(k + 1) + " is " + std::to_string(subs[k]) +
                     ", beyond the array's " + std::to_string(extent) + ".");
    offset += subs[k] * stride;
    stride *= extent;
  }
  return offset;
}

bool mxIsDouble(const mxArray* a) { return is_class(a, mxDOUBLE_CLASS, "mxIsDouble"); }
bool mxIsSingle(const mxArray* a) { return is_class(a, mxSINGLE_CLASS, "mxIsSingle"); }
bool mxIsInt8(const mxArray* a) { return is_class(a, mxINT8_CLASS, "mxIsInt8"); }
bool mxIsUint8(const mxArray* a) { return is_class(a, mxUINT8_CLASS, "mxIsUint8"); }
bool mxIsInt16(const mxArray* a) { return is_class(a, mxINT16_CLASS, "mxIsInt16"); }
bool mxIsUint16(const mxArray* a) { return is_class(a, mxUINT16_CLASS, "mxIsUint16"); }
bool mxIsInt32(const mxArray* a) { return is_class(a, mxINT32_CLASS, "mxIsInt32"); }
bool mxIsUint32(const mxArray* a) { return is_class(a, mxUINT32_CLASS, "mxIsUint32"); }
bool mxIsInt64(const mxArray* a) { return is_class(a, mxINT64_CLASS, "mxIsInt64"); }
bool mxIsUint64(const mxArray* a) { return is_class(a, mxUINT64_CLASS, "mxIsUint64"); }
bool mxIsNumeric(const mxArray* a) { return mexhost::is_numeric_class(class_asked(a, "mxIsNumeric")->class_id); }
bool mxIsLogical(const mxArray* a) { return is_class(a, mxLOGICAL_CLASS, "mxIsLogical"); }
bool mxIsChar(const mxArray* a) { return is_class(a, mxCHAR_CLASS, "mxIsChar"); }
bool mxIsCell(const mxArray* a) { return is_class(a, mxCELL_CLASS, "mxIsCell"); }
bool mxIsStruct(const mxArray* a) { return is_class(a, mxSTRUCT_CLASS, "mxIsStruct"); }
bool mxIsFunctionHandle(const mxArray* a) { return is_class(a, mxFUNCTION_CLASS, "mxIsFunctionHandle"); }
bool mxIsObject(const mxArray* a) { return is_class(a, mxOBJECT_CLASS, "mxIsObject"); }
bool mxIsOpaque(const mxArray* a) { return is_class(a, mxOPAQUE_CLASS, "mxIsOpaque"); }
// Arguments are the caller's values; a global variable is never handed over itself.
bool mxIsFromGlobalWS(const mxArray* a) {
  checked(a, "mxIsFromGlobalWS");
  return false;
}
bool mxIsComplex(const mxArray* a) { return checked(a, "mxIsComplex")->complex; }
bool mxIsEmpty(const mxArray* a) { return checked(a, "mxIsEmpty")->count == 0; }
bool mxIsScalar(const mxArray* a) { return checked(a, "mxIsScalar")->count == 1; }
bool mxIsLogicalScalar(const mxArray* a) {
  const mxArray* x = class_asked(a, "mxIsLogicalScalar");
  return x->class_id == mxLOGICAL_CLASS && x->count == 1;
}
bool mxIsLogicalScalarTrue(const mxArray* a) {
  const mxArray* x = class_asked(a, "mxIsLogicalScalarTrue");
  return x->class_id == mxLOGICAL_CLASS && x->count == 1 && *static_cast<const mxLogical*>(x->real);
}

bool mxIsFinite(double value) { return std::isfinite(value); }
bool mxIsInf(double value) { return std::isinf(value); }
bool mxIsNaN(double value) { return std::isnan(value); }
double mxGetNaN(void) { return std::numeric_limits<double>::quiet_NaN(); }
double mxGetInf(void) { return std::numeric_limits<double>::infinity(); }
double mxGetEps(void) { return DBL_EPSILON; }

}  // extern "C"
