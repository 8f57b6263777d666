// The reading functions and class checks of the array interface.
#include "array.h"
#include "checked.h"
#include "mx.h"

using mexhost::checked;

extern "C" {

mxClassID mxGetClassID(const mxArray* a) { return checked(a, "mxGetClassID")->class_id; }

double* mxGetPr(const mxArray* a) {
  mxArray* x = checked(a, "mxGetPr");
  return x->class_id == mxDOUBLE_CLASS ? static_cast<double*>(x->real) : nullptr;
}

double* mxGetPi(const mxArray* a) {
  mxArray* x = checked(a, "mxGetPi");
  return x->class_id == mxDOUBLE_CLASS ? static_cast<double*>(x->imag) : nullptr;
}

void* mxGetData(const mxArray* a) {
  mxArray* x = checked(a, "mxGetData");
  return x->class_id == mxCELL_CLASS ? nullptr : x->real;
}

mxChar* mxGetChars(const mxArray* a) {
  mxArray* x = checked(a, "mxGetChars");
  return x->class_id == mxCHAR_CLASS ? static_cast<mxChar*>(x->real) : nullptr;
}

size_t mxGetM(const mxArray* a) { return checked(a, "mxGetM")->dims[0]; }

size_t mxGetN(const mxArray* a) {
  const mxArray* x = checked(a, "mxGetN");
  size_t n = 1;
  for (size_t k = 1; k < x->dims.size(); ++k) n *= x->dims[k];
  return n;
}

size_t mxGetNumberOfElements(const mxArray* a) { return checked(a, "mxGetNumberOfElements")->count; }

size_t mxGetNumberOfDimensions_730(const mxArray* a) {
  return checked(a, "mxGetNumberOfDimensions_730")->dims.size();
}

const size_t* mxGetDimensions_730(const mxArray* a) { return checked(a, "mxGetDimensions_730")->dims.data(); }

size_t mxGetElementSize(const mxArray* a) { return mexhost::element_size(checked(a, "mxGetElementSize")->class_id); }

bool mxIsChar(const mxArray* a) { return checked(a, "mxIsChar")->class_id == mxCHAR_CLASS; }
bool mxIsDouble(const mxArray* a) { return checked(a, "mxIsDouble")->class_id == mxDOUBLE_CLASS; }
bool mxIsComplex(const mxArray* a) { return checked(a, "mxIsComplex")->complex; }
bool mxIsSparse(const mxArray* a) {
  checked(a, "mxIsSparse");
  return false;  // this host has no sparse storage
}
bool mxIsCell(const mxArray* a) { return checked(a, "mxIsCell")->class_id == mxCELL_CLASS; }
bool mxIsNumeric(const mxArray* a) { return mexhost::is_numeric_class(checked(a, "mxIsNumeric")->class_id); }
bool mxIsLogical(const mxArray* a) { return checked(a, "mxIsLogical")->class_id == mxLOGICAL_CLASS; }
bool mxIsEmpty(const mxArray* a) { return checked(a, "mxIsEmpty")->count == 0; }

}  // extern "C"
