// The host's one call context: what the plug-in call now running has created
// and taken, so that the loader can hand over its results and clean up the rest.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "mx.h"
#include "scratch_blocks.h"

namespace mexhost {

// Opens a plug-in call; calls do not nest.
void begin_call();
// Ends a call that returned: results that already have a place elsewhere are
// replaced by copies, the results (and their elements) pass to the host,
// every other array the call created is destroyed and every scratch block
// freed. Returns the misuse seen during the call, one sentence each.
std::vector<std::string> end_call(std::span<mxArray*> results);
// Ends a call that raised: destroys all it created and frees its blocks.
// Returns the misuse seen, leaks aside (an error leaves no chance to free).
std::vector<std::string> abort_call();

// For libmx itself.
bool call_open();
void track_created(mxArray* a);
bool created_in_call(const mxArray* a);
void note_finding(std::string finding);
ScratchBlocks& scratch_blocks();  // the call's, or the host's own outside a call

}  // namespace mexhost
