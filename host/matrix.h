/* The array interface as plug-in authors write it: the array library (mx.h),
 * its size and index types, and the short names of the sized functions.
 *
 * A plug-in built for the 64-bit interface calls the sized functions (those
 * taking or giving sizes, indices or dimensions) by their _730 names; the
 * macros below let its source use the short names.
 *
 * A plug-in written for 32-bit sizes is built with MEXHOST_SIZES32 defined
 * (mexhost-build -sizes32): mwSize, mwIndex and mwSignedIndex are int, and
 * the short names are functions of their own that take and give int sizes.
 * libmx converts: a size or index that does not fit 32 bits is the call's
 * error, naming the function. The int arrays they give (dimensions, row
 * indices, column starts) are the host's 32-bit copies, valid as long as the
 * 64-bit ones would be; what a plug-in writes into row indices and column
 * starts reaches the array when the plug-in returns or calls the host.
 *
 * mex.h includes this header. Compiles as C and as C++. */
#ifndef HOST_MATRIX_H
#define HOST_MATRIX_H

#include <stddef.h>
/* Plug-ins call malloc, free, printf, memcpy, strcmp and the like, and use
 * DBL_MAX, INT_MAX and the like, through this header. */
#include <float.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mx.h"

/* The interface version, for plug-ins that test it to support older hosts:
 * from 0x07030000 on, the size types below exist. */
#define MX_API_VER 0x07300000

/* The size types, and their limits: packages test MWSIZE_MAX to learn that
 * the types exist (and typedef their own when it is absent). */
#ifdef MEXHOST_SIZES32
typedef int mwSize;        /* a size, a count or a dimension value */
typedef int mwIndex;       /* an index from 0 */
typedef int mwSignedIndex; /* an index or difference that may be negative */
#define MWSIZE_MAX INT_MAX
#define MWSIZE_MIN 0
#define MWINDEX_MAX INT_MAX
#define MWINDEX_MIN 0
#define MWSINDEX_MAX INT_MAX
#define MWSINDEX_MIN INT_MIN
#else
typedef size_t mwSize;           /* a size, a count or a dimension value */
typedef size_t mwIndex;          /* an index from 0 */
typedef ptrdiff_t mwSignedIndex; /* an index or difference that may be negative */
#define MWSIZE_MAX SIZE_MAX
#define MWSIZE_MIN 0
#define MWINDEX_MAX SIZE_MAX
#define MWINDEX_MIN 0
#define MWSINDEX_MAX PTRDIFF_MAX
#define MWSINDEX_MIN PTRDIFF_MIN
#endif

/* Declares a function with C linkage in C and in C++. */
#ifndef EXTERN_C
#ifdef __cplusplus
#define EXTERN_C extern "C"
#else
#define EXTERN_C extern
#endif
#endif

/* The fixed-width type names plug-ins take from these headers. */
typedef int8_t int8_T;
typedef uint8_t uint8_T;
typedef int16_t int16_T;
typedef uint16_t uint16_T;
typedef int32_t int32_T;
typedef uint32_t uint32_T;
typedef int64_t int64_T;
typedef uint64_t uint64_T;
typedef float real32_T;
typedef double real64_T;
typedef double real_T;
typedef unsigned char boolean_T;
typedef char char_T;
typedef uint16_t CHAR16_T;
typedef unsigned char uchar_T;
typedef char byte_T;
typedef int int_T;
typedef unsigned int uint_T;
typedef unsigned long ulong_T;

#ifdef MEXHOST_SIZES32

#ifdef __cplusplus
extern "C" {
#endif
#pragma GCC visibility push(default)

/* The sized functions with 32-bit sizes; each acts as its _730 form (mx.h).
 * A negative size or index is refused. */
mxArray *mxCreateDoubleMatrix(int m, int n, mxComplexity flag);
mxArray *mxCreateNumericMatrix(int m, int n, mxClassID classid, mxComplexity flag);
mxArray *mxCreateNumericArray(int ndim, const int *dims, mxClassID classid, mxComplexity flag);
mxArray *mxCreateLogicalMatrix(int m, int n);
mxArray *mxCreateLogicalArray(int ndim, const int *dims);
mxArray *mxCreateCharArray(int ndim, const int *dims);
mxArray *mxCreateStringFromNChars(const char *str, int n);
mxArray *mxCreateCharMatrixFromStrings(int m, const char **str);
mxArray *mxCreateCellMatrix(int m, int n);
mxArray *mxCreateCellArray(int ndim, const int *dims);
mxArray *mxCreateStructMatrix(int m, int n, int nfields, const char **fieldnames);
mxArray *mxCreateStructArray(int ndim, const int *dims, int nfields, const char **fieldnames);
mxArray *mxCreateSparse(int m, int n, int nzmax, mxComplexity flag);
mxArray *mxCreateSparseLogicalMatrix(int m, int n, int nzmax);
int mxGetNumberOfDimensions(const mxArray *a);
const int *mxGetDimensions(const mxArray *a); /* host-owned copy, valid until a changes shape or dies; raises
                                                  when a dimension is beyond 32 bits */
void mxSetM(mxArray *a, int m);
void mxSetN(mxArray *a, int n);
int mxSetDimensions(mxArray *a, const int *dims, int ndim);
int mxCalcSingleSubscript(const mxArray *a, int nsubs, const int *subs);
int *mxGetIr(const mxArray *a); /* host-owned copy, null unless a is sparse; raises when an index is beyond 32 bits */
int *mxGetJc(const mxArray *a); /* the same for the column starts */
int mxGetNzmax(const mxArray *a);
void mxSetIr(mxArray *a, int *ir); /* a block of at least nzmax ints, handed over as mxSetIr_730 does */
void mxSetJc(mxArray *a, int *jc); /* of at least n + 1 ints */
void mxSetNzmax(mxArray *a, int nzmax);
int mxGetString(const mxArray *a, char *buf, int buflen);
mxArray *mxGetCell(const mxArray *a, int index);
void mxSetCell(mxArray *a, int index, mxArray *value);
mxArray *mxGetField(const mxArray *a, int index, const char *name);
mxArray *mxGetFieldByNumber(const mxArray *a, int index, int n);
void mxSetField(mxArray *a, int index, const char *name, mxArray *value);
void mxSetFieldByNumber(mxArray *a, int index, int n, mxArray *value);

#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#else

#define mxCalcSingleSubscript mxCalcSingleSubscript_730
#define mxCreateCellArray mxCreateCellArray_730
#define mxCreateCellMatrix mxCreateCellMatrix_730
#define mxCreateCharArray mxCreateCharArray_730
#define mxCreateCharMatrixFromStrings mxCreateCharMatrixFromStrings_730
#define mxCreateDoubleMatrix mxCreateDoubleMatrix_730
#define mxCreateLogicalArray mxCreateLogicalArray_730
#define mxCreateLogicalMatrix mxCreateLogicalMatrix_730
#define mxCreateNumericArray mxCreateNumericArray_730
#define mxCreateNumericMatrix mxCreateNumericMatrix_730
#define mxCreateSparse mxCreateSparse_730
#define mxCreateSparseLogicalMatrix mxCreateSparseLogicalMatrix_730
#define mxCreateStringFromNChars mxCreateStringFromNChars_730
#define mxCreateStructArray mxCreateStructArray_730
#define mxCreateStructMatrix mxCreateStructMatrix_730
#define mxGetCell mxGetCell_730
#define mxGetDimensions mxGetDimensions_730
#define mxGetField mxGetField_730
#define mxGetFieldByNumber mxGetFieldByNumber_730
#define mxGetIr mxGetIr_730
#define mxGetJc mxGetJc_730
#define mxGetNzmax mxGetNzmax_730
#define mxGetNumberOfDimensions mxGetNumberOfDimensions_730
#define mxGetString mxGetString_730
#define mxSetCell mxSetCell_730
#define mxSetDimensions mxSetDimensions_730
#define mxSetField mxSetField_730
#define mxSetFieldByNumber mxSetFieldByNumber_730
#define mxSetIr mxSetIr_730
#define mxSetJc mxSetJc_730
#define mxSetM mxSetM_730
#define mxSetN mxSetN_730
#define mxSetNzmax mxSetNzmax_730


#endif /* MEXHOST_SIZES32 */

#endif
