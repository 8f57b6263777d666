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

/* Exported by every plug-in, whatever visibility it is built with. */
__attribute__((visibility("default"))) void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]); /* one call of the module;
                                                  plhs has max(nlhs, 1) slots, all null on entry */
__attribute__((visibility("default"))) void mexfilerequiredapiversion(unsigned int *release,
                                                                      unsigned int *api); /* stores the interface
                                                                                             built for */

/* Provided by the host. */
#pragma GCC visibility push(default)
void mexErrMsgTxt(const char *message) __attribute__((noreturn)); /* ends the call with message as its error */
int mexPrintf(const char *format, ...) __attribute__((format(printf, 1, 2))); /* formatted text to the host
                                                  console, zero bytes included; returns the bytes written */
int mexCallMATLAB(int nlhs, mxArray *plhs[], int nrhs, mxArray *prhs[], const char *name); /* runs host
                                                  function name; its results (owned by this call) land in plhs;
                                                  returns 0; an unknown name or a failure raises */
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
