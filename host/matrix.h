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

#include "mx.h"

typedef size_t mwSize;           /* a size, a count or a dimension value */
typedef size_t mwIndex;          /* an index from 0 */
typedef ptrdiff_t mwSignedIndex; /* an index or difference that may be negative */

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
#define mxCreateStringFromNChars mxCreateStringFromNChars_730
#define mxCreateStructArray mxCreateStructArray_730
#define mxCreateStructMatrix mxCreateStructMatrix_730
#define mxGetCell mxGetCell_730
#define mxGetDimensions mxGetDimensions_730
#define mxGetField mxGetField_730
#define mxGetFieldByNumber mxGetFieldByNumber_730
#define mxGetNumberOfDimensions mxGetNumberOfDimensions_730
#define mxGetString mxGetString_730
#define mxSetCell mxSetCell_730
#define mxSetDimensions mxSetDimensions_730
#define mxSetField mxSetField_730
#define mxSetFieldByNumber mxSetFieldByNumber_730
#define mxSetM mxSetM_730
#define mxSetN mxSetN_730

#endif
