/* The array interface as plug-in authors write it: the array library (mx.h),
 * its size and index types, and the short names of the sized functions.
 *
 * A plug-in built for the 64-bit interface calls the sized functions (those
 * taking or giving sizes, indices or dimensions) by their _730 names; the
 * macros below let its source use the short names. mex.h includes this
 * header. Compiles as C and as C++. */
#ifndef HOST_MATRIX_H
#define HOST_MATRIX_H

#include <stddef.h>
/* Plug-ins call malloc, free, printf and the like through this header. */
#include <stdio.h>
#include <stdlib.h>

#include "mx.h"

/* The interface version, for plug-ins that test it to support older hosts:
 * from 0x07030000 on, the size types below exist. */
#define MX_API_VER 0x07300000

typedef size_t mwSize;           /* a size, a count or a dimension value */
typedef size_t mwIndex;          /* an index from 0 */
typedef ptrdiff_t mwSignedIndex; /* an index or difference that may be negative */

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
typedef unsigned char uchar_T;
typedef char byte_T;
typedef int int_T;
typedef unsigned int uint_T;
typedef unsigned long ulong_T;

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

#endif
