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
  mxFUNCTION_CLASS = 16,
  mxOPAQUE_CLASS = 17,
  mxOBJECT_CLASS = 18,
  mxINDEX_CLASS = mxUINT64_CLASS, /* the class of size and index values */
  mxSPARSE_CLASS = mxVOID_CLASS   /* an old name, kept for the plug-ins that use it */
} mxClassID; /* 32 bits; this host makes arrays of cell, struct, logical, char and the numeric classes only */

/* The element types of the typed data accessors below. */
typedef double mxDouble;
typedef float mxSingle;
typedef int8_t mxInt8;
typedef uint8_t mxUint8;
typedef int16_t mxInt16;
typedef uint16_t mxUint16;
typedef int32_t mxInt32;
typedef uint32_t mxUint32;
typedef int64_t mxInt64;
typedef uint64_t mxUint64;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity; /* 32 bits */

/* The host exports every function below; a plug-in built with hidden
 * visibility still imports them. */
#pragma GCC visibility push(default)

/* Creation: each returns a new zero-filled array owned by the current call;
 * dims are read, not kept. */
mxArray *mxCreateDoubleMatrix_730(size_t m, size_t n, mxComplexity flag); /* m-by-n double */
mxArray *mxCreateDoubleScalar(double value);                              /* 1-by-1 real double */
mxArray *mxCreateNumericMatrix_730(size_t m, size_t n, mxClassID classid,
                                   mxComplexity flag); /* m-by-n of a numeric class */
mxArray *mxCreateNumericArray_730(size_t ndim, const size_t *dims, mxClassID classid,
                                  mxComplexity flag); /* numeric, logical or (real) char class */
mxArray *mxCreateUninitNumericMatrix(size_t m, size_t n, mxClassID classid,
                                     mxComplexity flag); /* as mxCreateNumericMatrix; this host zero-fills it too */
mxArray *mxCreateUninitNumericArray(size_t ndim, size_t *dims, mxClassID classid,
                                    mxComplexity flag); /* as mxCreateNumericArray; zero-filled too */
mxArray *mxCreateLogicalMatrix_730(size_t m, size_t n);            /* m-by-n logical, all false */
mxArray *mxCreateLogicalArray_730(size_t ndim, const size_t *dims); /* logical of those dims, all false */
mxArray *mxCreateLogicalScalar(bool value);                        /* 1-by-1 logical */
mxArray *mxCreateCharArray_730(size_t ndim, const size_t *dims);   /* char, codes 0 */
mxArray *mxCreateString(const char *str); /* 1-by-n char row from zero-terminated UTF-8; null gives 1-by-0 */
mxArray *mxCreateStringFromNChars_730(const char *str, size_t n); /* char row from the first n bytes of UTF-8 */
mxArray *mxCreateCharMatrixFromStrings_730(size_t m, const char **str); /* m rows from m UTF-8 strings,
                                                                          shorter ones padded with blanks */
mxArray *mxCreateCellMatrix_730(size_t m, size_t n);             /* m-by-n cell, every cell empty */
mxArray *mxCreateCellArray_730(size_t ndim, const size_t *dims); /* cell of those dims, every cell empty */
mxArray *mxCreateStructMatrix_730(size_t m, size_t n, int nfields,
                                  const char **fieldnames); /* m-by-n struct, every field empty;
                                                               names valid and distinct, else raises */
mxArray *mxCreateStructArray_730(size_t ndim, const size_t *dims, int nfields,
                                 const char **fieldnames); /* struct of those dims, as above */
mxArray *mxDuplicateArray(const mxArray *a); /* deep copy of a (elements included); null gives null */
void mxDestroyArray(mxArray *a); /* destroys a and its elements; null is ignored; in a call only an array
                                    the call made and did not store, or a persistent one; any other is
                                    left alone and reported in strict mode */

/* Class and size. */
mxClassID mxGetClassID(const mxArray *a);
const char *mxGetClassName(const mxArray *a); /* "double", "cell", "struct", ...; host-owned */
bool mxIsClass(const mxArray *a, const char *name); /* a's class is named name */
size_t mxGetM(const mxArray *a);                    /* first dimension */
size_t mxGetN(const mxArray *a);                    /* product of every dimension after the first */
size_t mxGetNumberOfElements(const mxArray *a);
size_t mxGetNumberOfDimensions_730(const mxArray *a); /* at least 2 */
const size_t *mxGetDimensions_730(const mxArray *a);  /* host-owned, valid until a changes shape or dies */
size_t mxGetElementSize(const mxArray *a); /* bytes per element of the real data (a slot for cell, struct) */
/* The setters change the shape of an array the call may change; data that
 * grows is zero-filled; elements a cell or struct drops are destroyed when the call ends, unless returned.
 * A sparse array keeps its values and indices and two dimensions; new columns are empty; more columns than
 * its jc block has starts for need a block of n + 1 starts from mxSetJc before the call returns (before or
 * after the shape; strict mode reports it missing). */
void mxSetM_730(mxArray *a, size_t m);
void mxSetN_730(mxArray *a, size_t n); /* a becomes m-by-n */
int mxSetDimensions_730(mxArray *a, const size_t *dims, size_t ndim); /* returns 0; raises when too large */
size_t mxCalcSingleSubscript_730(const mxArray *a, size_t nsubs, const size_t *subs); /* column-major
                                                   offset of subscripts from 0; raises when out of range */

/* Data. A getter answers null for a class it does not fit; the pointer stays
 * valid until the array changes shape or dies, and is writable when the
 * call may change the array. */
double *mxGetPr(const mxArray *a); /* real data of any numeric, logical or char array, as double * whatever
                                      the class; null for a cell, a struct or an empty full array (a sparse
                                      one's blocks hold its nzmax values) */
double *mxGetPi(const mxArray *a); /* imaginary data of a complex numeric array, as mxGetPr; null else */
void *mxGetData(const mxArray *a);     /* real data of any numeric, logical or char class; null else */
void *mxGetImagData(const mxArray *a); /* imaginary data of a complex numeric array; null else */
mxLogical *mxGetLogicals(const mxArray *a); /* null unless a is logical */
mxChar *mxGetChars(const mxArray *a);       /* character codes; null unless a is char */
double mxGetScalar(const mxArray *a); /* first element as a double (char code, logical 0/1); 0 when empty;
                                         raises for a cell or struct */
/* The data setters hand a block from mxMalloc/mxCalloc/mxRealloc of the
 * call (at least the array's elements in size) to the array, which then owns
 * it: the plug-in must not free it. The array's previous block is freed when
 * the call ends, unless the plug-in frees it first. To replace a part of an
 * array it made (data, imaginary data, ir, jc, or an element with mxSetCell or
 * mxSetField), a plug-in may free (mxFree) or destroy (mxDestroyArray) the
 * old part before or after installing the new one; a part freed and never
 * replaced is the call's error. A null block is allowed only for the
 * imaginary part: the array becomes real. */
void mxSetPr(mxArray *a, double *pr);     /* a double */
void mxSetPi(mxArray *a, double *pi);     /* a double; a becomes complex */
void mxSetData(mxArray *a, void *data);   /* a numeric, logical or char */
void mxSetImagData(mxArray *a, void *data); /* a numeric; a becomes complex */

/* The interleaved complex layout, for plug-ins written for it (built with
 * MEXHOST_INTERLEAVED_COMPLEX defined: mexhost-build -interleaved): a complex
 * array's parts side by side in one block, real then imaginary for each
 * element, read and written through the typed complex accessors. The host
 * keeps its arrays in the separate layout and converts at the boundary: an
 * array the plug-in made becomes interleaved when it asks for its complex
 * data and is separate again when the call ends; an argument is read through
 * an interleaved copy of the call; an array handed to mexCallMATLAB goes as a
 * copy in the host's layout. */
#ifdef MEXHOST_INTERLEAVED_COMPLEX
#define MX_HAS_INTERLEAVED_COMPLEX 1
#else
#define MX_HAS_INTERLEAVED_COMPLEX 0
#endif
typedef struct { mxDouble real, imag; } mxComplexDouble;
typedef struct { mxSingle real, imag; } mxComplexSingle;
typedef struct { mxInt8 real, imag; } mxComplexInt8;
typedef struct { mxUint8 real, imag; } mxComplexUint8;
typedef struct { mxInt16 real, imag; } mxComplexInt16;
typedef struct { mxUint16 real, imag; } mxComplexUint16;
typedef struct { mxInt32 real, imag; } mxComplexInt32;
typedef struct { mxUint32 real, imag; } mxComplexUint32;
typedef struct { mxInt64 real, imag; } mxComplexInt64;
typedef struct { mxUint64 real, imag; } mxComplexUint64;
/* Null (setters: 0, nothing changed) unless a is complex, full and of the
 * class named; a setter's block comes from mxMalloc/mxCalloc/mxRealloc, two
 * parts per element, as mxSetData's does. */
mxComplexDouble *mxGetComplexDoubles(const mxArray *a);
mxComplexSingle *mxGetComplexSingles(const mxArray *a);
mxComplexInt8 *mxGetComplexInt8s(const mxArray *a);
mxComplexUint8 *mxGetComplexUint8s(const mxArray *a);
mxComplexInt16 *mxGetComplexInt16s(const mxArray *a);
mxComplexUint16 *mxGetComplexUint16s(const mxArray *a);
mxComplexInt32 *mxGetComplexInt32s(const mxArray *a);
mxComplexUint32 *mxGetComplexUint32s(const mxArray *a);
mxComplexInt64 *mxGetComplexInt64s(const mxArray *a);
mxComplexUint64 *mxGetComplexUint64s(const mxArray *a);
int mxSetComplexDoubles(mxArray *a, mxComplexDouble *data);
int mxSetComplexSingles(mxArray *a, mxComplexSingle *data);
int mxSetComplexInt8s(mxArray *a, mxComplexInt8 *data);
int mxSetComplexUint8s(mxArray *a, mxComplexUint8 *data);
int mxSetComplexInt16s(mxArray *a, mxComplexInt16 *data);
int mxSetComplexUint16s(mxArray *a, mxComplexUint16 *data);
int mxSetComplexInt32s(mxArray *a, mxComplexInt32 *data);
int mxSetComplexUint32s(mxArray *a, mxComplexUint32 *data);
int mxSetComplexInt64s(mxArray *a, mxComplexInt64 *data);
int mxSetComplexUint64s(mxArray *a, mxComplexUint64 *data);
int mxMakeArrayComplex(mxArray *a); /* a numeric array the call may change, complex with zero imaginary parts
                                       (1; 0 for another class); a complex one stays as it is */
int mxMakeArrayReal(mxArray *a);    /* the same, real: the imaginary parts dropped */
/* mxGetPr and mxGetData as the interleaved layout has them: a complex
 * array's data is its parts side by side (mxGetData), and mxGetPr of a
 * complex array raises. */
double *mxGetInterleavedPr(const mxArray *a);
void *mxGetInterleavedData(const mxArray *a);
#ifdef MEXHOST_INTERLEAVED_COMPLEX
#define mxGetPr mxGetInterleavedPr
#define mxGetData mxGetInterleavedData
/* The separate imaginary part has no place in this layout. */
#define MEXHOST_NOT_INTERLEAVED(what) \
  __attribute__((error(what " is not part of the interleaved complex layout: use mxGetComplexDoubles and the like")))
double *interleaved_layout_has_no_mxGetPi(const mxArray *a) MEXHOST_NOT_INTERLEAVED("mxGetPi");
void *interleaved_layout_has_no_mxGetImagData(const mxArray *a) MEXHOST_NOT_INTERLEAVED("mxGetImagData");
void interleaved_layout_has_no_mxSetPi(mxArray *a, double *pi) MEXHOST_NOT_INTERLEAVED("mxSetPi");
void interleaved_layout_has_no_mxSetImagData(mxArray *a, void *data) MEXHOST_NOT_INTERLEAVED("mxSetImagData");
#define mxGetPi interleaved_layout_has_no_mxGetPi
#define mxGetImagData interleaved_layout_has_no_mxGetImagData
#define mxSetPi interleaved_layout_has_no_mxSetPi
#define mxSetImagData interleaved_layout_has_no_mxSetImagData
#endif

/* Typed real data: null (setters: 0, nothing changed) unless a is real and of
 * the class named; the setters otherwise act as mxSetData and return 1. */
mxDouble *mxGetDoubles(const mxArray *a);
mxSingle *mxGetSingles(const mxArray *a);
mxInt8 *mxGetInt8s(const mxArray *a);
mxUint8 *mxGetUint8s(const mxArray *a);
mxInt16 *mxGetInt16s(const mxArray *a);
mxUint16 *mxGetUint16s(const mxArray *a);
mxInt32 *mxGetInt32s(const mxArray *a);
mxUint32 *mxGetUint32s(const mxArray *a);
mxInt64 *mxGetInt64s(const mxArray *a);
mxUint64 *mxGetUint64s(const mxArray *a);
int mxSetDoubles(mxArray *a, mxDouble *data);
int mxSetSingles(mxArray *a, mxSingle *data);
int mxSetInt8s(mxArray *a, mxInt8 *data);
int mxSetUint8s(mxArray *a, mxUint8 *data);
int mxSetInt16s(mxArray *a, mxInt16 *data);
int mxSetUint16s(mxArray *a, mxUint16 *data);
int mxSetInt32s(mxArray *a, mxInt32 *data);
int mxSetUint32s(mxArray *a, mxUint32 *data);
int mxSetInt64s(mxArray *a, mxInt64 *data);
int mxSetUint64s(mxArray *a, mxUint64 *data);

/* Class objects and workspaces: this host has no class objects, and hands
 * plug-ins no variable of the global workspace. */
mxArray *mxGetProperty(const mxArray *a, size_t index, const char *name); /* null: a is not an object */
void mxSetProperty(mxArray *a, size_t index, const char *name, const mxArray *value); /* raises, naming
                                                   mxSetProperty: a is not an object */
bool mxIsObject(const mxArray *a);       /* false: this host makes no class objects */
bool mxIsOpaque(const mxArray *a);       /* false, likewise */
bool mxIsFromGlobalWS(const mxArray *a); /* false: no argument is a global variable itself */
mxArray *mxCreateSharedDataCopy(const mxArray *a); /* a copy of a, as mxDuplicateArray; this host shares no
                                                     data between arrays */

/* Class, complexity, shape and value tests: true exactly when a is as named. */
bool mxIsDouble(const mxArray *a);
bool mxIsSingle(const mxArray *a);
bool mxIsInt8(const mxArray *a);
bool mxIsUint8(const mxArray *a);
bool mxIsInt16(const mxArray *a);
bool mxIsUint16(const mxArray *a);
bool mxIsInt32(const mxArray *a);
bool mxIsUint32(const mxArray *a);
bool mxIsInt64(const mxArray *a);
bool mxIsUint64(const mxArray *a);
bool mxIsNumeric(const mxArray *a); /* double, single or an integer class */
bool mxIsLogical(const mxArray *a);
bool mxIsChar(const mxArray *a);
bool mxIsCell(const mxArray *a);
bool mxIsStruct(const mxArray *a);
bool mxIsFunctionHandle(const mxArray *a); /* a handle is opaque: no data; mexCallMATLAB "feval" calls it */
bool mxIsComplex(const mxArray *a);
bool mxIsSparse(const mxArray *a);
bool mxIsEmpty(const mxArray *a);  /* no elements */
bool mxIsScalar(const mxArray *a); /* exactly one element */
bool mxIsLogicalScalar(const mxArray *a);     /* a 1-by-1 logical */
bool mxIsLogicalScalarTrue(const mxArray *a); /* a 1-by-1 logical holding true */
bool mxIsFinite(double value);
bool mxIsInf(double value);
bool mxIsNaN(double value);
double mxGetNaN(void);
double mxGetInf(void);
double mxGetEps(void); /* the distance from 1 to the next larger double */

/* Sparse matrices: double or logical, two dimensions, stored by columns. The
 * data blocks (mxGetPr, mxGetPi, mxGetData, mxGetLogicals) hold the nonzero
 * values, room for nzmax; ir holds their row indices from 0, increasing
 * within each column; jc (n + 1 values) where each column's values start,
 * jc[n] their number. A sparse array a call returns is checked before the
 * host reads it: an ill-formed one is the call's error. */
mxArray *mxCreateSparse_730(size_t m, size_t n, size_t nzmax, mxComplexity flag); /* m-by-n double, all zero,
                                                                                  room for max(nzmax, 1) values */
mxArray *mxCreateSparseLogicalMatrix_730(size_t m, size_t n, size_t nzmax);       /* the same, logical */
size_t *mxGetIr_730(const mxArray *a);  /* row indices; null unless a is sparse */
size_t *mxGetJc_730(const mxArray *a);  /* column starts; null unless a is sparse */
size_t mxGetNzmax_730(const mxArray *a); /* room for values; for a full array its number of elements */
void mxSetIr_730(mxArray *a, size_t *ir); /* hands over a block from mxMalloc/mxCalloc/mxRealloc of at least nzmax
                                             indices, as mxSetData does; raises unless a is sparse */
void mxSetJc_730(mxArray *a, size_t *jc); /* the same, of at least n + 1 */
void mxSetNzmax_730(mxArray *a, size_t nzmax); /* room for max(nzmax, 1) values; values and row indices kept as far
                                                 as they fit; raises unless a is sparse */

/* Text. */
int mxGetString_730(const mxArray *a, char *buf, size_t buflen); /* UTF-8 of a char array, zero-terminated;
                                                                   whole characters only; 0 when it all fit, 1 when
                                                                   cut short or a is not char */
char *mxArrayToString(const mxArray *a);     /* UTF-8 of a char array in a new mxMalloc block (mxFree it);
                                                null unless a is char */
char *mxArrayToUTF8String(const mxArray *a); /* the same */

/* Cells: a cell owns its elements, and one array has one place. */
mxArray *mxGetCell_730(const mxArray *a, size_t index); /* element handle or null for an empty cell;
                                                            null when a is not a cell or index is out of range */
void mxSetCell_730(mxArray *a, size_t index, mxArray *value); /* places value (may be null); the cell owns it;
                                                                  the element it replaces is not destroyed */

/* Structs: element index from 0, fields by name or by number from 0. */
int mxGetNumberOfFields(const mxArray *a);                 /* 0 unless a is a struct */
const char *mxGetFieldNameByNumber(const mxArray *a, int n); /* host-owned; null when out of range */
int mxGetFieldNumber(const mxArray *a, const char *name);  /* -1 when a has no such field */
mxArray *mxGetField_730(const mxArray *a, size_t index, const char *name); /* the value or null (empty,
                                                   no such field, index out of range, not a struct) */
mxArray *mxGetFieldByNumber_730(const mxArray *a, size_t index, int n);    /* the same by number */
void mxSetField_730(mxArray *a, size_t index, const char *name, mxArray *value); /* places value (may be
                                                   null) as mxSetCell does; raises for an unknown field */
void mxSetFieldByNumber_730(mxArray *a, size_t index, int n, mxArray *value);  /* the same by number */
int mxAddField(mxArray *a, const char *name); /* number of the new field, empty in every element, or of the
                                                 field of that name; -1 when name is not a valid name */
void mxRemoveField(mxArray *a, int n); /* later fields move down one; field n's values are destroyed when
                                          the call ends, unless returned */

/* Memory for the length of one call, freed when it ends (reported as a
 * leak in strict mode) unless made persistent or handed to an array. */
void *mxMalloc(size_t n);              /* block of n bytes (zero-filled), 16-byte aligned; raises when out of memory */
void *mxCalloc(size_t n, size_t size); /* zero-filled block of n*size bytes, 16-byte aligned; raises on overflow */
void *mxRealloc(void *ptr, size_t n);  /* block of n bytes holding ptr's first bytes; ptr is freed; null ptr
                                          acts as mxMalloc */
void mxFree(void *ptr);                /* releases a block from these functions; null is ignored */

/* mxAssert(expr, msg): when NDEBUG is not defined, a false expr ends the
 * call with an error naming the expression, msg, file and line; mxAssertS
 * leaves the expression out. */
void mxAssertionFailed(const char *expr, const char *message, const char *file, int line)
    __attribute__((noreturn)); /* raises the assertion error */

#pragma GCC visibility pop

#ifdef NDEBUG
#define mxAssert(expr, msg) ((void)0)
#define mxAssertS(expr, msg) ((void)0)
#else
#define mxAssert(expr, msg) ((expr) ? (void)0 : mxAssertionFailed(#expr, msg, __FILE__, __LINE__))
#define mxAssertS(expr, msg) ((expr) ? (void)0 : mxAssertionFailed(NULL, msg, __FILE__, __LINE__))
#endif

#ifdef __cplusplus
}
#endif

#endif
