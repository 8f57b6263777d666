/* Tells the host which release and which array interface this plug-in was
 * built for: the 64-bit interface, whose functions carry the suffix _730.
 * Plain C, so that it serves plug-ins written in C and in C++ alike. */
#include "mex.h"

void mexfilerequiredapiversion(unsigned int *release, unsigned int *api) {
  *release = MEX_RELEASE_VERSION;
  *api = MX_INTERFACE_VERSION;
}
