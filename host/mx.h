/* The host's array library, libmx: the 64-bit array interface (0x07300000).
 *
 * A plug-in includes this header (or mex.h) and links against libmx.so; every
 * function below is provided by the host at load time.
 *
 * Ownership: an array a plug-in creates during a call belongs to that call.
 * Stored into a result slot it passes to the caller; otherwise the host
 * destroys it when the call ends. Arguments belong to the caller and are only
 * read. Scratch blocks from mxCalloc belong to the call and are freed with
 * mxFree before it returns. A function that cannot do its job (out of memory,
 * a size that overflows) raises the host's error and does not return.
 *
 * Compiles as C and as C++. */
#ifndef HOST_MX_H
#define HOST_MX_H

#include <stddef.h>
#include <stdint.h>

#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The array interface this header declares, as a plug-in's
 * mexfilerequiredapiversion reports it. */
#define MX_INTERFACE_VERSION 0x07300000u

typedef struct mxArray_tag mxArray; /* opaque handle to one host array */

typedef uint16_t mxChar; /* one 16-bit character code */
typedef bool mxLogical;  /* one byte, 0 or 1 */

typedef enum {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS = 1,
  mxSTRUCT_CLASS = 2,
  mxLOGICAL_CLASS = 3,
  mxCHAR_CLASS = 4,
  mxVOID_CLASS = 5,
  mxDOUBLE_CLASS = 6,
  mxSINGLE_CLASS = 7,
  mxINT8_CLASS = 8,
  mxUINT8_CLASS = 9,
  mxINT16_CLASS = 10,
  mxUINT16_CLASS = 11,
  mxINT32_CLASS = 12,
  mxUINT32_CLASS = 13,
  mxINT64_CLASS = 14,
  mxUINT64_CLASS = 15,
  mxFUNCTION_CLASS = 16
} mxClassID; /* 32 bits */

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity; /* 32 bits */

/* The host exports every function below; a plug-in built with hidden
 * visibility still imports them. */
#pragma GCC visibility push(default)

/* Creation: each returns a new zero-filled array owned by the current call. */
mxArray *mxCreateDoubleMatrix_730(size_t m, size_t n, mxComplexity flag); /* m-by-n double */
mxArray *mxCreateNumericArray_730(size_t ndim, const size_t *dims, mxClassID classid,
                                  mxComplexity flag); /* numeric or logical class; dims read, not kept */
mxArray *mxCreateCharArray_730(size_t ndim, const size_t *dims); /* char, codes 0 */
mxArray *mxCreateCellMatrix_730(size_t m, size_t n);             /* m-by-n cell, every cell empty */
mxArray *mxCreateCellArray_730(size_t ndim, const size_t *dims); /* cell of those dims, every cell empty */
mxArray *mxCreateString(const char *str); /* 1-by-n char row from zero-terminated UTF-8; str not kept */
mxArray *mxDuplicateArray(const mxArray *a); /* deep copy of a (cells included); null gives null */

/* Reading. */
mxClassID mxGetClassID(const mxArray *a);
double *mxGetPr(const mxArray *a);  /* real part as doubles; null unless a is double; writable when a is ours */
double *mxGetPi(const mxArray *a);  /* imaginary part; null unless a is complex double */
void *mxGetData(const mxArray *a);  /* real data of any class (mxChar codes for char); null for cell */
mxChar *mxGetChars(const mxArray *a); /* character codes; null unless a is char */
size_t mxGetM(const mxArray *a);    /* first dimension */
size_t mxGetN(const mxArray *a);    /* product of every dimension after the first */
size_t mxGetNumberOfElements(const mxArray *a);
size_t mxGetNumberOfDimensions_730(const mxArray *a); /* at least 2 */
const size_t *mxGetDimensions_730(const mxArray *a);  /* host-owned, valid while a lives */
size_t mxGetElementSize(const mxArray *a);            /* bytes per element of the real data */
int mxGetString_730(const mxArray *a, char *buf, size_t buflen); /* UTF-8 of a char array, zero-terminated;
                                                                   whole characters only; 0 when it all fit, 1 when
                                                                   cut short or a is not char */
mxArray *mxGetCell_730(const mxArray *a, size_t index); /* element handle or null for an empty cell;
                                                            null when a is not a cell or index is out of range */
void mxSetCell_730(mxArray *a, size_t index, mxArray *value); /* places value (may be null); the cell owns it;
                                                                  the element it replaces is not destroyed */

/* Class and shape checks: true exactly when the array is as named. */
bool mxIsChar(const mxArray *a);
bool mxIsDouble(const mxArray *a);
bool mxIsComplex(const mxArray *a);
bool mxIsSparse(const mxArray *a); /* this host has no sparse arrays: always false */
bool mxIsCell(const mxArray *a);
bool mxIsNumeric(const mxArray *a);
bool mxIsLogical(const mxArray *a);
bool mxIsEmpty(const mxArray *a);

/* Scratch memory for the length of one call. */
void *mxCalloc(size_t n, size_t size); /* zero-filled block of n*size bytes, 16-byte aligned; raises on overflow */
void mxFree(void *ptr);                /* releases a block from mxCalloc; null is ignored */

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif
