// A plug-in built for the 32-bit array interface, which this host refuses.
#include "mex.h"

extern "C" void mexfilerequiredapiversion(unsigned int* release, unsigned int* api) {
  *release = MEX_RELEASE_VERSION;
  *api = 0x00000000;
}

extern "C" void mexFunction(int, mxArray*[], int, const mxArray*[]) {}
