// Tells the host which release and which array interface this plug-in was
// built for: the 64-bit interface, whose functions carry the suffix _730.
#include "mex.h"

extern "C" void mexfilerequiredapiversion(unsigned int* release, unsigned int* api) {
  *release = 0x0002018B;
  *api = 0x07300000;
}
