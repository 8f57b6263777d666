// The plug-in call protocol of the array library: what a call creates and
// takes, handed over or cleaned up when it ends.
#include "call_context.h"

#include <algorithm>
#include <utility>

#include "array.h"
#include "array_state.h"
#include "mx_host.h"

namespace mexhost {

namespace {

CallContext& context() { return array_state().call; }

void adopt_tree(mxArray* a) {
  a->in_call = false;
  if (a->class_id != mxCELL_CLASS) return;
  mxArray** slots = cell_slots(a);
  for (std::size_t i = 0; i < a->count; ++i)
    if (slots[i] != nullptr) adopt_tree(slots[i]);
}

void destroy_unadopted(CallContext& c) {
  for (mxArray* a : c.created)
    if (a->in_call) free_array_storage(a);
  c.created.clear();
}

std::vector<std::string> close(CallContext& c, bool report_leak) {
  destroy_unadopted(c);
  c.scratch.release_all(c.findings, report_leak);
  c.open = false;
  return std::exchange(c.findings, {});
}

}  // namespace

void begin_call() {
  CallContext& c = context();
  if (c.open) raise("A plug-in call is already running; plug-in calls do not nest.");
  c.open = true;
}

std::vector<std::string> end_call(std::span<mxArray*> results) {
  CallContext& c = context();
  for (std::size_t i = 0; i < results.size(); ++i) {
    mxArray* r = results[i];
    if (r == nullptr) continue;
    bool repeated = std::find(results.begin(), results.begin() + static_cast<std::ptrdiff_t>(i), r) !=
                    results.begin() + static_cast<std::ptrdiff_t>(i);
    if (!created_in_call(r) || r->placed || repeated) {
      c.findings.push_back("returned as result " + std::to_string(i + 1) +
                           " an array that already has a place; one array can be stored in one place only.");
      results[i] = mxDuplicateArray(r);
    }
  }
  for (mxArray* r : results)
    if (r != nullptr) adopt_tree(r);
  return close(c, true);
}

std::vector<std::string> abort_call() { return close(context(), false); }

bool call_open() { return context().open; }

void track_created(mxArray* a) {
  CallContext& c = context();
  if (!c.open) return;
  a->in_call = true;
  c.created.push_back(a);
}

bool created_in_call(const mxArray* a) { return a->in_call; }

void note_finding(std::string finding) {
  CallContext& c = context();
  if (c.open) c.findings.push_back(std::move(finding));
}

ScratchBlocks& scratch_blocks() {
  ArrayState& state = array_state();
  return state.call.open ? state.call.scratch : state.host_scratch;
}

}  // namespace mexhost
