// The sized functions for plug-ins built for 32-bit sizes (matrix.h with
// MEXHOST_SIZES32): each converts its int sizes and indices, refusing a
// negative one, and calls its _730 form; a size or index it gives that is
// beyond 32 bits is the call's error. The int arrays it hands out are the
// copies of size_views.h.
#define MEXHOST_SIZES32
#include "matrix.h"

#include <climits>
#include <string>
#include <vector>

#include "array.h"
#include "checked.h"
#include "size_views.h"
#include "sparse.h"

using mexhost::raise;

namespace {

// Without the sign check, a cast of -1 would give the largest size_t and ask for an enormous
// array. Zero passes, as empty sizes are valid.
size_t size_arg(int value, const char* function, const char* what) {
  if (value < 0) raise(std::string(function) + " was given a negative " + what + " (" + std::to_string(value) + ").");
  return static_cast<size_t>(value);
}

// The count is checked before it sizes the vector, and a null pointer is accepted only with a
// count of 0. Each value is then checked in turn: {2, -3} raises at -3, before the caller reaches
// its _730 form.
std::vector<size_t> sizes_arg(int count, const int* values, const char* function, const char* what) {
  const size_t n = size_arg(count, function, "number of dimensions");
  if (n != 0 && values == nullptr) raise(std::string(function) + " was given no " + what + ".");
  std::vector<size_t> out(n);
  for (size_t k = 0; k < n; ++k) out[k] = size_arg(values[k], function, what);
  return out;
}

// Raises rather than cutting the value short: 2147483647 is returned, 2147483648 is an error.
int int_result(size_t value, const char* function, const char* what) {
  if (value > static_cast<size_t>(INT_MAX))
    raise(std::string(function) + ": the " + what + " is " + std::to_string(value) +
          ", beyond what a 32-bit size holds.");
  return static_cast<int>(value);
}

}  // namespace

extern "C" {

mxArray* mxCreateDoubleMatrix(int m, int n, mxComplexity flag) {
  const char* fn = "mxCreateDoubleMatrix";
  // Both sizes are converted before the _730 form runs, so a refused size creates nothing. C++
  // leaves the order of the arguments open, so with two negative sizes either may be the one
  // reported.
  return mxCreateDoubleMatrix_730(size_arg(m, fn, "size"), size_arg(n, fn, "size"), flag);
}

mxArray* mxCreateNumericMatrix(int m, int n, mxClassID classid, mxComplexity flag) {
  const char* fn = "mxCreateNumericMatrix";
  return mxCreateNumericMatrix_730(size_arg(m, fn, "size"), size_arg(n, fn, "size"), classid, flag);
}

mxArray* mxCreateNumericArray(int ndim, const int* dims, mxClassID classid, mxComplexity flag) {
  const std::vector<size_t> d = sizes_arg(ndim, dims, "mxCreateNumericArray", "dimension");
  // The _730 form reads the converted sizes from d, which lives until the call has returned; the
  // plug-in's int array is not passed on.
  return mxCreateNumericArray_730(d.size(), d.data(), classid, flag);
}

mxArray* mxCreateLogicalMatrix(int m, int n) {
  const char* fn = "mxCreateLogicalMatrix";
  return mxCreateLogicalMatrix_730(size_arg(m, fn, "size"), size_arg(n, fn, "size"));
}

mxArray* mxCreateLogicalArray(int ndim, const int* dims) {
  const std::vector<size_t> d = sizes_arg(ndim, dims, "mxCreateLogicalArray", "dimension");
  return mxCreateLogicalArray_730(d.size(), d.data());
}

mxArray* mxCreateCharArray(int ndim, const int* dims) {
  const std::vector<size_t> d = sizes_arg(ndim, dims, "mxCreateCharArray", "dimension");
  return mxCreateCharArray_730(d.size(), d.data());
}

mxArray* mxCreateStringFromNChars(const char* str, int n) {
  // Only the sign of n is checked here; it is not compared with the length of str.
  return mxCreateStringFromNChars_730(str, size_arg(n, "mxCreateStringFromNChars", "length"));
}

mxArray* mxCreateCharMatrixFromStrings(int m, const char** str) {
  return mxCreateCharMatrixFromStrings_730(size_arg(m, "mxCreateCharMatrixFromStrings", "number of rows"), str);
}

mxArray* mxCreateCellMatrix(int m, int n) {
  const char* fn = "mxCreateCellMatrix";
  return mxCreateCellMatrix_730(size_arg(m, fn, "size"), size_arg(n, fn, "size"));
}

mxArray* mxCreateCellArray(int ndim, const int* dims) {
  const std::vector<size_t> d = sizes_arg(ndim, dims, "mxCreateCellArray", "dimension");
  return mxCreateCellArray_730(d.size(), d.data());
}

mxArray* mxCreateStructMatrix(int m, int n, int nfields, const char** fieldnames) {
  const char* fn = "mxCreateStructMatrix";
  // nfields is an int in the _730 form too, so it goes on unchecked, and only the sizes are
  // converted.
  return mxCreateStructMatrix_730(size_arg(m, fn, "size"), size_arg(n, fn, "size"), nfields, fieldnames);
}

mxArray* mxCreateStructArray(int ndim, const int* dims, int nfields, const char** fieldnames) {
  const std::vector<size_t> d = sizes_arg(ndim, dims, "mxCreateStructArray", "dimension");
  return mxCreateStructArray_730(d.size(), d.data(), nfields, fieldnames);
}

mxArray* mxCreateSparse(int m, int n, int nzmax, mxComplexity flag) {
  const char* fn = "mxCreateSparse";
  // nzmax has its own name in the error, while m and n are both reported as a size.
  return mxCreateSparse_730(size_arg(m, fn, "size"), size_arg(n, fn, "size"), size_arg(nzmax, fn, "nzmax"), flag);
}

mxArray* mxCreateSparseLogicalMatrix(int m, int n, int nzmax) {
  const char* fn = "mxCreateSparseLogicalMatrix";
  return mxCreateSparseLogicalMatrix_730(size_arg(m, fn, "size"), size_arg(n, fn, "size"),
                                         size_arg(nzmax, fn, "nzmax"));
}

int mxGetNumberOfDimensions(const mxArray* a) {
  // A plain cast is enough: more dimensions than an int can count would need a vector of 16 GiB.
  return static_cast<int>(mexhost::checked(a, "mxGetNumberOfDimensions")->dims.size());
}

const int* mxGetDimensions(const mxArray* a) {
  // The pointer leads into the array's entry in size_views, so a later call for the same array
  // rewrites the ints there. The plug-in must not free it.
  return mexhost::dims32(mexhost::checked(a, "mxGetDimensions"), "mxGetDimensions");
}

// Only a negative size is reported under the name mxSetM; errors raised further on carry the name
// mxSetM_730. mxSetN and mxSetDimensions work the same way.
void mxSetM(mxArray* a, int m) { mxSetM_730(a, size_arg(m, "mxSetM", "size")); }

void mxSetN(mxArray* a, int n) { mxSetN_730(a, size_arg(n, "mxSetN", "size")); }

int mxSetDimensions(mxArray* a, const int* dims, int ndim) {
  const std::vector<size_t> d = sizes_arg(ndim, dims, "mxSetDimensions", "dimension");
  return mxSetDimensions_730(a, d.data(), d.size());
}

int mxCalcSingleSubscript(const mxArray* a, int nsubs, const int* subs) {
  const char* fn = "mxCalcSingleSubscript";
  const std::vector<size_t> s = sizes_arg(nsubs, subs, fn, "subscript");
  // The offset can pass 32 bits although every subscript fits: the last element of a
  // 50000-by-50000 array is at 2499999999, which raises here. Subscripts count from zero, so {1,
  // 2} in a 3-by-4 array gives 1 + 2 * 3 = 7.
  return int_result(mxCalcSingleSubscript_730(a, s.size(), s.data()), fn, "offset");
}

// Does not convert the result of a _730 form, since the plug-in needs a lasting int array it can
// also write to. What it writes reaches the array's own row indices only when the copy is settled.
int* mxGetIr(const mxArray* a) { return mexhost::indices32(mexhost::sparse_asked(a, "mxGetIr"), false, "mxGetIr"); }

int* mxGetJc(const mxArray* a) { return mexhost::indices32(mexhost::sparse_asked(a, "mxGetJc"), true, "mxGetJc"); }

int mxGetNzmax(const mxArray* a) {
  // Checked here first, so that a bad array is reported under this name and not that of the _730
  // form.
  mexhost::checked(a, "mxGetNzmax");
  return int_result(mxGetNzmax_730(a), "mxGetNzmax", "nzmax");
}

void mxSetIr(mxArray* a, int* ir) {
  // The block holds ints and cannot serve as the array's own 64-bit indices, so it is installed as
  // their copy. changeable_sparse runs before that, so an array it refuses leaves the block with
  // the plug-in.
  mexhost::install_indices32(mexhost::changeable_sparse(a, "mxSetIr"), false, ir, "mxSetIr");
}

void mxSetJc(mxArray* a, int* jc) {
  // As for mxSetIr, but the block must hold one int more than the array has columns: 4 for 3
  // columns.
  mexhost::install_indices32(mexhost::changeable_sparse(a, "mxSetJc"), true, jc, "mxSetJc");
}

void mxSetNzmax(mxArray* a, int nzmax) { mxSetNzmax_730(a, size_arg(nzmax, "mxSetNzmax", "nzmax")); }

int mxGetString(const mxArray* a, char* buf, int buflen) {
  // A buffer length of 0 passes the check and is left to the _730 form, whose int result is
  // returned as it is.
  return mxGetString_730(a, buf, size_arg(buflen, "mxGetString", "buffer length"));
}

mxArray* mxGetCell(const mxArray* a, int index) { return mxGetCell_730(a, size_arg(index, "mxGetCell", "index")); }

void mxSetCell(mxArray* a, int index, mxArray* value) {
  // A negative index raises before the _730 form sees value, so the cell has not taken it over.
  mxSetCell_730(a, size_arg(index, "mxSetCell", "index"), value);
}

mxArray* mxGetField(const mxArray* a, int index, const char* name) {
  return mxGetField_730(a, size_arg(index, "mxGetField", "index"), name);
}

mxArray* mxGetFieldByNumber(const mxArray* a, int index, int n) {
  // Only index is converted; the field number n is an int in both forms, and its range is left to
  // the _730 form.
  return mxGetFieldByNumber_730(a, size_arg(index, "mxGetFieldByNumber", "index"), n);
}

void mxSetField(mxArray* a, int index, const char* name, mxArray* value) {
  mxSetField_730(a, size_arg(index, "mxSetField", "index"), name, value);
}

void mxSetFieldByNumber(mxArray* a, int index, int n, mxArray* value) {
  // As in the getter, n goes on as it is. A refused index leaves both the struct and value
  // untouched.
  mxSetFieldByNumber_730(a, size_arg(index, "mxSetFieldByNumber", "index"), n, value);
}

}  // extern "C"
