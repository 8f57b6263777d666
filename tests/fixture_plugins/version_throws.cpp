// A plug-in whose version function fails in the way VERSION_FAULT names:
// a standard exception, the host's error call, or a thrown int.
#include <stdexcept>

#include "mex.h"

extern "C" void mexfilerequiredapiversion(unsigned int* release, unsigned int* api) {
  *release = MEX_RELEASE_VERSION;
  *api = MX_INTERFACE_VERSION;
#if VERSION_FAULT == 1
  throw std::runtime_error("no version today");
#elif VERSION_FAULT == 2
  mexErrMsgTxt("No version today!");
#else
  throw 42;
#endif
}

extern "C" void mexFunction(int, mxArray*[], int, const mxArray*[]) {}
