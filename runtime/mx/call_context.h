// The inner half of the call context: what libmx's own functions record
// about the plug-in call now running. The loader's half is in mx_host.h.
#pragma once

#include <string>

#include "mx.h"
#include "scratch_blocks.h"

namespace mexhost {

void track_created(mxArray* a);          // a was made now: it belongs to the open call, if any
bool created_in_call(const mxArray* a);  // a belongs to the open call and has not passed to the host
void note_finding(std::string finding);  // a misuse to report when the call ends
ScratchBlocks& scratch_blocks();         // the call's, or the host's own outside a call

}  // namespace mexhost
