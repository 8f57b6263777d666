/* The host's services library, libmex: errors, console, host functions and
 * graphics properties; and the two functions every plug-in exports. Includes
 * the array interface (matrix.h).
 *
 * A plug-in that includes this header links against libmx.so and libmex.so.
 * Compiles as C and as C++. */
#ifndef HOST_MEX_H
#define HOST_MEX_H

#include "matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The host release whose interface these headers declare, as a plug-in's
 * mexfilerequiredapiversion reports it beside MX_INTERFACE_VERSION. */
#define MEX_RELEASE_VERSION 0x0002018Bu

/* Defined for a plug-in source built for the host; packages test it to tell
 * such a build from one for another program (their BLAS and LAPACK integer
 * width follows: 64-bit here, as -lmwblas and -lmwlapack link them). */
#define MEX_INFORMATION_VERSION 1

/* Exported by every plug-in, whatever visibility it is built with. */
__attribute__((visibility("default"))) void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]); /* one call of the module;
                                                  plhs has max(nlhs, 1) slots, all null on entry */
__attribute__((visibility("default"))) void mexfilerequiredapiversion(unsigned int *release,
                                                                      unsigned int *api); /* stores the interface
                                                                                             built for */

/* Provided by the host. */
#pragma GCC visibility push(default)

/* Errors and warnings. An error ends the call: the function does not return. */
void mexErrMsgTxt(const char *message) __attribute__((noreturn)); /* ends the call with message as its error */
void mexErrMsgIdAndTxt(const char *identifier, const char *format, ...) __attribute__((noreturn))
    __attribute__((format(printf, 2, 3))); /* the same, formatted, with an identifier such as "pkg:what" */
void mexWarnMsgTxt(const char *message); /* prints "Warning: message" on the console; the call goes on */
void mexWarnMsgIdAndTxt(const char *identifier, const char *format, ...)
    __attribute__((format(printf, 2, 3))); /* the same, formatted, with an identifier */
int mexPrintf(const char *format, ...) __attribute__((format(printf, 1, 2))); /* formatted text to the host
                                                  console, zero bytes included; returns the bytes written */

/* Calling the host. */
int mexCallMATLAB(int nlhs, mxArray *plhs[], int nrhs, mxArray *prhs[], const char *name); /* runs the host
                                                  function, built-in or plug-in name on prhs (read, not kept);
                                                  its nlhs results (owned by this call) land in plhs; returns 0;
                                                  an unknown name or a failure raises; "feval" with a function
                                                  handle (or a name) in prhs[0] calls it on the rest */
void mexSetTrapFlag(int trap_flag); /* kept for older plug-ins: nonzero makes this plug-in's mexCallMATLAB return 1
                                       on a failure instead of ending the call (0, the default); lasts until set
                                       again or the plug-in is cleared */
mxArray *mexCallMATLABWithTrap(int nlhs, mxArray *plhs[], int nrhs, mxArray *prhs[],
                               const char *name); /* the same, but a failure gives a 1-by-1 struct with fields
                                                     identifier and message (owned by this call), else null */
int mexEvalString(const char *statements); /* runs statements in the caller's workspace; returns 0; a failure
                                              raises */
mxArray *mexEvalStringWithTrap(const char *statements); /* the same, but a failure gives the struct as above */
mxArray *mexGetVariable(const char *workspace, const char *name); /* copy (owned by this call) of a variable of
                                                  "caller", "base" or "global"; null when there is none */
const mxArray *mexGetVariablePtr(const char *workspace, const char *name); /* the variable itself, read-only,
                                                  valid until it changes; null when there is none */
int mexPutVariable(const char *workspace, const char *name, const mxArray *value); /* stores a copy of value
                                                  (not kept) as the variable; 0, or 1 when name is not valid */

/* The plug-in's life between calls. */
void mexMakeArrayPersistent(mxArray *a); /* an array the call made and did not store survives the call; the
                                            plug-in destroys it later (mxDestroyArray), e.g. at exit */
void mexMakeMemoryPersistent(void *ptr); /* a block of the call's scratch memory survives it until mxFree */
int mexAtExit(void (*handler)(void)); /* handler runs once when the plug-in is cleared; replaces an earlier one;
                                         returns 0 */
void mexLock(void);       /* the plug-in cannot be cleared until as many mexUnlock calls */
void mexUnlock(void);     /* undoes one mexLock; raises when the plug-in is not locked */
bool mexIsLocked(void);   /* locked by mexLock */
const char *mexFunctionName(void); /* the running plug-in's name; host-owned, valid during the call */

/* Graphics. */
const mxArray *mexGet(double handle, const char *property); /* copy of a graphics property (a real double
                                                  array, or a char row for text such as "Type") that the caller
                                                  may change in place; owned by the call; null for an unknown
                                                  handle or property */
int mexSet(double handle, const char *property, mxArray *value); /* sets the property from value (not kept);
                                                  returns 0; an unknown handle or property, or an invalid
                                                  value, raises and leaves the property as it was */

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif
