// A plug-in that forgot its entry point: exports only the version function.
#include "mex.h"

extern "C" void helper_without_entry() {}
