// A plug-in whose version function fails in the way VERSION_FAULT names:
// a standard exception, the host's error call, a thrown int, or a crash.
#include <sys/mman.h>

#include <stdexcept>

#include "mex.h"

extern "C" void mexfilerequiredapiversion(unsigned int* release, unsigned int* api) {
  *release = MEX_RELEASE_VERSION;
  *api = MX_INTERFACE_VERSION;
#if VERSION_FAULT == 1
  throw std::runtime_error("no version today");
#elif VERSION_FAULT == 2
  mexErrMsgTxt("No version today!");
#elif VERSION_FAULT == 3
  throw 42;
#else
  // A write to a page that allows none: a segmentation fault.
  *static_cast<volatile int*>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) = 1;
#endif
}

extern "C" void mexFunction(int, mxArray*[], int, const mxArray*[]) {}
