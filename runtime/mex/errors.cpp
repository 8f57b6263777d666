// The error call: ends the plug-in call by raising the host's error, which
// unwinds through the plug-in to the loader.
#include "mx_host.h"
#include "mex.h"

extern "C" void mexErrMsgTxt(const char* message) { mexhost::raise(message == nullptr ? "" : message); }
