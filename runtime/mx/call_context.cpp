// The plug-in call protocol of the array library: what a call creates and
// takes, handed over or cleaned up when it ends. Calls nest (a plug-in calls
// another through the host); each array records the call that owns it.
#include "call_context.h"

#include <algorithm>
#include <utility>

#include "array.h"
#include "array_state.h"
#include "guard_zones.h"
#include "mx_host.h"
#include "placement.h"
#include "size_views.h"
#include "storage.h"

namespace mexhost {

namespace {

// Deep enough for any sensible chain of plug-ins calling plug-ins, shallow
// enough that runaway recursion ends long before the stack does.
constexpr std::size_t kMaxDepth = 64;

CallContext* current() {
  ArrayState& state = array_state();
  return state.depth == 0 ? nullptr : state.frames[state.depth - 1].get();
}

CallContext& push_frame(bool open) {
  ArrayState& state = array_state();
  // Reserved whole, so that a frame never moves while another thread reads it (interface_entry.cpp).
  if (state.frames.capacity() < kMaxDepth) state.frames.reserve(kMaxDepth);
  if (state.depth == kMaxDepth)
    raise("Plug-in calls nest more than " + std::to_string(kMaxDepth) + " deep; is a plug-in calling itself?");
  if (state.depth == state.frames.size()) state.frames.push_back(std::make_unique<CallContext>());
  CallContext& c = *state.frames[state.depth++];
  c.open = open;
  return c;
}

void destroy_owned(CallContext& c) {
  for (mxArray* a : c.created)
    if (a->owner == &c) free_array_storage(a);
  c.created.clear();
}

// The setters that install a's data block, as a report names them.
std::string setters_of(const mxArray* a, bool imaginary) {
  if (a->class_id != mxDOUBLE_CLASS) return imaginary ? "mxSetImagData" : "mxSetData";
  return imaginary ? "mxSetPi or mxSetImagData" : "mxSetPr or mxSetData";
}

// "an int32 array", "a complex double array", "a sparse logical array".
std::string described_class(const mxArray* a) {
  std::string text = std::string(a->sparse ? "sparse " : "") + (a->complex ? "complex " : "") + class_name(a->class_id);
  const bool vowel = text[0] == 'i';  // int8 to int64; "uint" is read with a consonant
  return (vowel ? "an " : "a ") + text + " array";
}

// Notes each array whose data block went to mxRealloc and was never
// replaced; it keeps its old block, which the host had not freed.
void check_reallocated(CallContext& c) {
  for (const auto& [a, imaginary] : c.reallocated)
    if (is_live_array(a))
      c.findings.push_back("gave the " + std::string(imaginary ? "imaginary" : "real") +
                           " data block of an array to mxRealloc and did not install the block it got back with " +
                           setters_of(a, imaginary) + "; the array keeps its old data.");
}

// Puts back the host's arrays handed out read-only that the call changed,
// and retires the fenced copies handed out instead.
void settle_handed_out(CallContext& c) {
  if (c.handed_out.size() != 0 && !c.handed_out.restore_changed().empty())
    c.findings.push_back(
        "changed a variable it got from mexGetVariablePtr, which is read-only; the host put its "
        "value back.");
  c.handed_out.clear();
  for (ArrayPtr& copy : c.fenced_handed_out)
    retire_fenced_copy(std::move(copy), "a variable it got from mexGetVariablePtr in an earlier call");
  c.fenced_handed_out.clear();
}

// Ends the call; report_leak: it returned, so what it left undone is misuse.
// The warnings go to warnings, or join the findings when that is null.
std::vector<std::string> close(CallContext& c, bool report_leak, std::vector<std::string>* warnings) {
  if (!c.reallocated.empty()) {  // rare: the common call pays one test
    if (report_leak) check_reallocated(c);
    c.reallocated.clear();
  }
  if (!c.pending_parts.empty() || !c.displaced.empty()) settle_replacements(c, report_leak);
  if (!c.interleaved.empty() || !c.interleaved_copies.empty()) settle_interleaved(c);
  if (!c.viewed.empty()) {
    check_view_guards(c.viewed, c.findings);
    release_views(c.viewed);
    c.viewed.clear();
  }
  destroy_owned(c);
  c.scratch.release_all(c.findings, !report_leak ? nullptr : warnings != nullptr ? warnings : &c.findings);
  settle_handed_out(c);
  c.open = false;
  --array_state().depth;
  return std::exchange(c.findings, {});
}

CallContext& the_open_call(const char* what) {
  CallContext* c = open_call();
  if (c == nullptr) raise(std::string(what) + " without an open plug-in call.");
  return *c;
}

}  // namespace

CallContext* open_call() {
  CallContext* c = current();
  return c != nullptr && c->open ? c : nullptr;
}

void begin_call(std::span<const mxArray* const> watched, Fence fence) {
  CallContext& c = push_frame(true);
  c.fence = fence;
  c.handed_out.clear();
  c.code_runs = false;
  host_works_on_this_thread();
  c.arguments.clear();
  for (const mxArray* a : watched) c.arguments.emplace_back().array = a;
}

std::vector<std::string> argument_misreads(std::size_t depth) {
  ArrayState& state = array_state();
  if (depth >= state.depth) raise("argument_misreads of a call that is not on the call stack.");
  std::vector<std::string> misreads;
  const std::vector<ArgumentRead>& arguments = state.frames[depth]->arguments;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const ArgumentRead& r = arguments[i];
    const std::string position = "read argument " + std::to_string(i + 1) + ", ";
    if (r.function != nullptr && !r.class_asked) {
      misreads.push_back(position + r.array_text + ", as " + r.read_as + " with " + r.function +
                         (r.gave_null ? ", which gives null for it," : "") + " without asking its class.");
    } else if (r.full_read != nullptr && !r.sparse_asked) {
      misreads.push_back(
          position + r.sparse_text + ", as full with " + r.full_read +
          " without asking whether it is sparse (its values block holds the nzmax = " + std::to_string(r.nzmax) +
          " stored values, not the m*n = " + std::to_string(r.elements) + " elements).");
    }
  }
  return misreads;
}

std::vector<std::string> end_call(std::span<mxArray*> results, std::vector<std::string>* warnings) {
  CallContext& c = the_open_call("end_call");
  settle_changeable(c.viewed);
  for (std::size_t i = 0; i < results.size(); ++i) {
    mxArray* r = results[i];
    if (r == nullptr) continue;
    bool repeated = std::find(results.begin(), results.begin() + static_cast<std::ptrdiff_t>(i), r) !=
                    results.begin() + static_cast<std::ptrdiff_t>(i);
    if (r->owner != &c || r->placed || repeated) {
      c.findings.push_back("returned as result " + std::to_string(i + 1) + " " +
                           (repeated ? std::string("an array it returned as an earlier result too") : place_of(r)) +
                           "; one array can be stored in one place only (return a copy: mxDuplicateArray).");
      results[i] = mxDuplicateArray(r);
    }
  }
  for (std::size_t i = 0; i < results.size(); ++i)
    if (results[i] != nullptr) check_array_guards(results[i], "result " + std::to_string(i + 1), c.findings);
  for (mxArray* r : results)
    if (r != nullptr) set_owner(r, nullptr);
  return close(c, true, warnings);
}

std::vector<std::string> abort_call() {
  CallContext& c = the_open_call("abort_call");
  settle_changeable(c.viewed);  // a persistent array keeps what the call wrote
  return close(c, false, nullptr);
}

bool call_open() { return open_call() != nullptr; }

const mxArray* hand_out_read_only(const mxArray* a) {
  // Copies beyond this size are not worth their memory: a write into a larger one goes unseen.
  constexpr std::size_t kMaxCopied = std::size_t{64} << 20;
  CallContext* c = open_call();
  if (c == nullptr || a == nullptr) return a;
  if (c->fence == Fence::none) {
    if (a->bytes <= kMaxCopied) c->handed_out.add(a, false);
    return a;
  }
  // The copy is the host's, made outside the call.
  suspend_call();
  ArrayPtr copy;
  try {
    copy = fenced_copy(a, c->fence);
  } catch (...) {
    resume_call();
    throw;
  }
  resume_call();
  return c->fenced_handed_out.emplace_back(std::move(copy)).get();
}

std::size_t call_depth() { return array_state().depth; }

void abandon_call(std::size_t depth) {
  ArrayState& state = array_state();
  while (state.depth > depth) {
    CallContext& c = *state.frames[--state.depth];
    for (mxArray* a : c.created) {
      if (a->owner != &c) continue;
      state.live_arrays.erase(a);
      state.abandoned.arrays.push_back(a);
      const std::pair<void*, std::size_t> blocks[] = {
          {a->real, a->real_capacity}, {a->imag, a->imag_capacity}, {a->ir, a->ir_capacity}, {a->jc, a->jc_capacity}};
      for (auto [block, bytes] : blocks)
        if (block != nullptr) state.abandoned.blocks.push_back(allocation_of(block, bytes));
    }
    c.created.clear();
    c.scratch.abandon_all(state.abandoned.blocks);
    release_views(c.viewed);  // unread: what the call wrote is in an unknown state
    c.viewed.clear();
    c.reallocated.clear();
    c.pending_parts.clear();
    c.displaced.clear();  // left as they are, as the call's scratch blocks are
    settle_handed_out(c);
    c.interleaved.clear();
    c.interleaved_copies.clear();
    c.findings.clear();
    c.open = false;
  }
}

void fold_skipped_frames(std::size_t depth) {
  ArrayState& state = array_state();
  if (depth == 0 || depth > state.depth) return;
  CallContext& into = *state.frames[depth - 1];
  while (state.depth > depth) {
    CallContext& c = *state.frames[--state.depth];
    for (mxArray* a : c.created) {
      if (a->owner != &c) continue;
      set_owner(a, &into);
      into.created.push_back(a);
    }
    c.created.clear();
    c.scratch.give_all_to(into.scratch);
    release_views(c.viewed);
    c.viewed.clear();
    c.reallocated.clear();
    c.findings.clear();
    c.open = false;
  }
}

void suspend_call() {
  settle_index_views();  // the host may read what the plug-in wrote into 32-bit index copies
  check_call_guards();
  push_frame(false);
}

void check_call_guards() {
  CallContext* c = open_call();
  if (c == nullptr) return;
  for (const mxArray* a : c->created) check_own_guards(a, "an array the call made", c->findings);
  c->scratch.check_all(c->findings);
}

void resume_call() {
  CallContext* c = current();
  if (c == nullptr || c->open) raise("resume_call without a suspended plug-in call.");
  --array_state().depth;
}

void track_created(mxArray* a) {
  CallContext* c = open_call();
  if (c == nullptr) return;
  a->owner = c;
  c->created.push_back(a);
}

bool created_in_call(const mxArray* a) {
  const CallContext* c = open_call();
  return c != nullptr && a->owner == c;
}

bool writable_in_call(const mxArray* a) { return !call_open() || created_in_call(a) || a->persistent; }

void set_owner(mxArray* a, const CallContext* owner) {
  a->owner = owner;
  for (mxArray* e : element_slots(a))
    if (e != nullptr) set_owner(e, owner);
}

void give_to_call(mxArray* a) {
  CallContext* c = open_call();
  if (c == nullptr) return;
  set_owner(a, c);
  c->created.push_back(a);
}

void forget_created(mxArray* a) {
  CallContext* c = open_call();
  if (c == nullptr) return;
  auto it = std::find(c->created.rbegin(), c->created.rend(), a);
  if (it != c->created.rend()) c->created.erase(std::next(it).base());
}

void note_finding(std::string finding) {
  if (CallContext* c = open_call()) c->findings.push_back(std::move(finding));
}

void note_reallocated(const mxArray* a, bool imaginary) {
  if (CallContext* c = open_call()) c->reallocated.emplace_back(a, imaginary);
}

bool awaits_replacement(const mxArray* a, bool imaginary) {
  const CallContext* c = open_call();
  return c != nullptr &&
         std::find(c->reallocated.begin(), c->reallocated.end(), std::pair{a, imaginary}) != c->reallocated.end();
}

void note_replaced(const mxArray* a, bool imaginary) {
  if (CallContext* c = open_call()) std::erase(c->reallocated, std::pair{a, imaginary});
}

bool hold_views(const mxArray* a) {
  CallContext* c = open_call();
  if (c == nullptr || std::find(c->viewed.begin(), c->viewed.end(), a) != c->viewed.end()) return false;
  c->viewed.push_back(a);
  return true;
}

std::span<const mxArray* const> views_held() {
  const CallContext* c = open_call();
  if (c == nullptr) return {};
  return c->viewed;
}

namespace {

// Applies note to the record of each argument that is a. The notes take reads
// from the plug-in's own threads (an OpenMP loop): each writes under the
// call's lock.
template <typename Note>
void note_argument(const mxArray* a, Note note) {
  CallContext* c = open_call();
  if (c == nullptr || c->arguments.empty()) return;
  const std::lock_guard<std::mutex> lock(c->arguments_lock);
  for (ArgumentRead& r : c->arguments)
    if (r.array == a) note(r);
}

}  // namespace

void note_class_asked(const mxArray* a) {
  note_argument(a, [](ArgumentRead& r) { r.class_asked = true; });
}

void note_read_as(const mxArray* a, const char* function, std::string_view read_as, bool gave_null) {
  if (a->count == 0) return;  // an empty array has nothing to misread
  note_argument(a, [&](ArgumentRead& r) {
    if (r.function != nullptr) return;
    r.function = function;
    r.read_as = read_as;
    r.array_text = described_class(a);
    r.gave_null = gave_null;
  });
}

void note_sparse_asked(const mxArray* a) {
  note_argument(a, [](ArgumentRead& r) { r.sparse_asked = true; });
}

void note_values_read(const mxArray* a, const char* function) {
  if (!a->sparse || a->count == 0) return;  // an empty array has nothing to misread
  note_argument(a, [&](ArgumentRead& r) {
    if (r.full_read != nullptr) return;
    r.full_read = function;
    r.sparse_text = described_class(a);
    r.nzmax = a->nzmax;
    r.elements = a->count;
  });
}

Fence fence_of_new_blocks() {
  const CallContext* c = open_call();
  return c != nullptr ? c->fence : array_state().copy_fence;
}

ScratchBlocks& scratch_blocks() {
  CallContext* c = open_call();
  return c != nullptr ? c->scratch : array_state().host_scratch;
}

}  // namespace mexhost
