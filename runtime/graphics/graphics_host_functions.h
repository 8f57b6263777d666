// The graphics host functions that plug-ins reach through mexCallMATLAB.
// Both have the shape of a plug-in's entry and raise the host's error on
// misuse, before anything changes. The arrays they create belong to the
// current call, or to the caller outside a call.
#pragma once

#include <span>

#include "mex_host.h"

namespace mexhost::graphics {

// plot(x, Y): x a real double vector of n values, Y a real double matrix with
// n columns (one line per row) or else n rows (one line per column). Draws
// into the current axes, opening a figure and axes when none is current, and
// replaces the lines there. Gives the column of the new lines' handles in
// plhs[0], also when no result is requested.
void plot(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

// figure(): opens a new figure, which becomes current; gives its number.
void figure(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

struct HostFunctionEntry {
  const char* name;
  HostFunction function;
};

// Every graphics host function, by the name plug-ins call it by.
std::span<const HostFunctionEntry> host_functions();

}  // namespace mexhost::graphics
