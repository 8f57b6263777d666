// The creation functions of the array interface.
#include <cstring>
#include <string>

#include "array.h"
#include "call_context.h"
#include "checked.h"
#include "mx.h"
#include "mx_host.h"
#include "sparse.h"

using mexhost::new_array;
using mexhost::raise;

namespace {

// The span views the caller's own values without copying them, so they must outlive its use. Null
// dims pass only with ndim 0, which gives an empty span.
std::span<const size_t> dims_span(size_t ndim, const size_t* dims, const char* function) {
  if (ndim != 0 && dims == nullptr) raise(std::string(function) + " was given no dimension values.");
  return {dims, ndim};
}

// A C caller can pass any integer here, so a value that is neither constant raises instead of
// counting as real.
bool complexity_flag(mxComplexity flag, const char* function) {
  if (flag != mxREAL && flag != mxCOMPLEX)
    raise(std::string(function) + " was given an unknown complexity " + std::to_string(flag) + ".");
  return flag == mxCOMPLEX;
}

}  // namespace

extern "C" {

mxArray* mxCreateDoubleMatrix_730(size_t m, size_t n, mxComplexity flag) {
  const size_t dims[2] = {m, n};
  return new_array(mxDOUBLE_CLASS, complexity_flag(flag, "mxCreateDoubleMatrix_730"), dims);
}

// Flag, class and their combination are all checked before new_array, so a refused request leaves
// no array behind.
mxArray* mxCreateNumericArray_730(size_t ndim, const size_t* dims, mxClassID classid, mxComplexity flag) {
  const char* fn = "mxCreateNumericArray_730";
  bool complex = complexity_flag(flag, fn);
  // Logical and char arrays too: packages make char arrays this way to use as
  // small integers (their 16-bit codes, zero-filled).
  if (!mexhost::is_numeric_class(classid) && classid != mxLOGICAL_CLASS && classid != mxCHAR_CLASS) {
    // Only picks the wording: both kinds of class are refused, a cell as not numeric, a function
    // handle as one the host does not have.
    const bool absent = classid == mxFUNCTION_CLASS || classid == mxOPAQUE_CLASS || classid == mxOBJECT_CLASS;
    raise(std::string(fn) + " was given class " + std::to_string(classid) + " (" + mexhost::class_name(classid) +
          (absent ? "), which this host does not have." : "), which is not numeric."));
  }
  if (complex && classid == mxLOGICAL_CLASS) raise(std::string(fn) + ": a logical array cannot be complex.");
  if (complex && classid == mxCHAR_CLASS) raise(std::string(fn) + ": a char array cannot be complex.");
  return new_array(classid, complex, dims_span(ndim, dims, fn));
}

mxArray* mxCreateCharArray_730(size_t ndim, const size_t* dims) {
  return new_array(mxCHAR_CLASS, false, dims_span(ndim, dims, "mxCreateCharArray_730"));
}

mxArray* mxCreateCellMatrix_730(size_t m, size_t n) {
  const size_t dims[2] = {m, n};
  return new_array(mxCELL_CLASS, false, dims);
}

mxArray* mxCreateCellArray_730(size_t ndim, const size_t* dims) {
  return new_array(mxCELL_CLASS, false, dims_span(ndim, dims, "mxCreateCellArray_730"));
}

mxArray* mxCreateDoubleScalar(double value) {
  mxArray* a = mxCreateDoubleMatrix_730(1, 1, mxREAL);
  *static_cast<double*>(a->real) = value;
  return a;
}

mxArray* mxCreateNumericMatrix_730(size_t m, size_t n, mxClassID classid, mxComplexity flag) {
  // Going through the N-dimensional function applies the same class checks; a refusal therefore
  // names mxCreateNumericArray_730, whichever function the plug-in called.
  const size_t dims[2] = {m, n};
  return mxCreateNumericArray_730(2, dims, classid, flag);
}

// Data left for the plug-in to fill: zero-filled all the same, so that no
// call ever reads what an earlier one left in the memory.
mxArray* mxCreateUninitNumericMatrix(size_t m, size_t n, mxClassID classid, mxComplexity flag) {
  return mxCreateNumericMatrix_730(m, n, classid, flag);
}

mxArray* mxCreateUninitNumericArray(size_t ndim, size_t* dims, mxClassID classid, mxComplexity flag) {
  return mxCreateNumericArray_730(ndim, dims, classid, flag);
}

mxArray* mxCreateLogicalArray_730(size_t ndim, const size_t* dims) {
  return new_array(mxLOGICAL_CLASS, false, dims_span(ndim, dims, "mxCreateLogicalArray_730"));
}

mxArray* mxCreateLogicalMatrix_730(size_t m, size_t n) {
  const size_t dims[2] = {m, n};
  return new_array(mxLOGICAL_CLASS, false, dims);
}

mxArray* mxCreateLogicalScalar(bool value) {
  mxArray* a = mxCreateLogicalMatrix_730(1, 1);
  *static_cast<mxLogical*>(a->real) = value;
  return a;
}

// A deep copy by recursion: each element is duplicated in turn, so nesting depth costs stack
// depth. Null gives null, which lets empty slots of a cell or struct come out empty in the copy.
mxArray* mxDuplicateArray(const mxArray* a) {
  if (a == nullptr) return nullptr;
  mexhost::checked(a, "mxDuplicateArray");
  // Sparse arrays leave here because the code below copies neither row indices nor column starts.
  if (a->sparse) return mexhost::duplicate_sparse(a);
  // Same class, shape and fields give the copy as many slots as a has, which the loop below relies
  // on when it indexes both spans by i.
  mxArray* copy = new_array(a->class_id, a->complex, a->dims, a->fields);
  // The slots hold handles, so copying their bytes would leave both arrays owning the same
  // elements; they are duplicated one by one and the byte copy is never reached.
  if (mexhost::holds_arrays(a)) {
    std::span<mxArray*> from = mexhost::element_slots(a);
    std::span<mxArray*> to = mexhost::element_slots(copy);
    for (size_t i = 0; i < from.size(); ++i) {
      to[i] = mxDuplicateArray(from[i]);
      // Marks the new element as sitting in a container. The outermost copy is returned without
      // this mark, as nothing holds it yet.
      if (to[i] != nullptr) to[i]->placed = true;
    }
    return copy;
  }
  if (a->interleaved) {
    mexhost::copy_separated(a, copy);  // copies are in the host's layout
  } else if (a->bytes != 0) {
    // The byte count covers one part only: a 2x3 complex double has 48, copied once for the real
    // and once for the imaginary block.
    std::memcpy(copy->real, a->real, a->bytes);
    if (a->complex) std::memcpy(copy->imag, a->imag, a->bytes);
  }
  copy->payload = a->payload;
  return copy;
}

// This host shares no data between arrays, so a shared copy is a copy.
mxArray* mxCreateSharedDataCopy(const mxArray* a) {
  // Checked here first because mxDuplicateArray lets null through: a null handle raises in this
  // function.
  mexhost::checked(a, "mxCreateSharedDataCopy");
  return mxDuplicateArray(a);
}

}  // extern "C"
