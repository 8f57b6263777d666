// libmx's process-wide state, all in one place: which arrays exist, the
// plug-in calls now running, the scratch blocks that belong to no call and
// the large data blocks kept for reuse.
// libmex keeps the rest of the host's state (host_state.h there).
#pragma once

#include <pthread.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "call_context.h"
#include "fenced_blocks.h"
#include "mx.h"
#include "mx_host.h"
#include "scratch_blocks.h"
#include "storage.h"

namespace mexhost {

// An argument of a strict call: whether the plug-in asked its class, and
// the first read of it as a class it is not (function null: none); whether
// it asked if the argument is sparse, and the first read of a sparse
// argument's values (full_read null: none).
struct ArgumentRead {
  const mxArray* array = nullptr;
  bool class_asked = false;
  const char* function = nullptr;  // such as "mxGetPr"
  std::string read_as;             // the class the read took it for, such as "double"
  std::string array_text;          // what the argument is, such as "an int32 array"
  bool gave_null = false;          // the read gave a null pointer
  bool sparse_asked = false;
  const char* full_read = nullptr;  // such as "mxGetPr"
  std::string sparse_text;          // such as "a sparse double array"
  std::size_t nzmax = 0;            // the values the block holds when it was read
  std::size_t elements = 0;         // m*n
};

// A part of an array the call freed or destroyed to replace (replacements.cpp),
// or that a shape change left too small, with what to report when none comes.
struct PendingPart {
  const mxArray* array = nullptr;
  ArrayPart part = ArrayPart::real;
  std::size_t slot = 0;  // an element's slot in its cell or struct
  std::string missing;
};

// An interleaved copy of an array's complex data that the call reads it through.
struct InterleavedCopy {
  const mxArray* array = nullptr;
  void* block = nullptr;
  std::size_t bytes = 0;
};

// A block a setter took out of an array, released when the call ends.
struct DisplacedBlock {
  void* block = nullptr;
  std::size_t capacity = 0;
};

// One frame of the call stack: a plug-in call, or (open false) the host at
// work inside one, such as the language running for mexCallMATLAB.
struct CallContext {
  bool open = false;
  Fence fence = Fence::none;      // where the blocks it makes lie (mx_host.h)
  std::vector<mxArray*> created;  // what the call made; capacity kept from call to call
  std::vector<std::string> findings;
  ScratchBlocks scratch;
  // Data blocks of arrays given to mxRealloc (the array, and whether the
  // block is its imaginary one), each to be replaced by its setter.
  std::vector<std::pair<const mxArray*, bool>> reallocated;
  std::vector<PendingPart> pending_parts;
  std::vector<DisplacedBlock> displaced;
  std::vector<mxArray*> interleaved;  // arrays the call turned interleaved, separate again when it ends
  std::vector<InterleavedCopy> interleaved_copies;
  // Arrays whose 32-bit index copies the call handed out (size_views.h).
  std::vector<const mxArray*> viewed;
  bool code_runs = false;  // its plug-in's code runs on thread (plugin_code_runs)
  pthread_t thread{};
  std::vector<ArgumentRead> arguments;  // the watched arguments; empty: none watched
  // Arrays of the host handed to it read-only (mexGetVariablePtr): copied,
  // so that a write into them is seen and undone; in a fenced call, fenced
  // read-only copies handed out instead.
  ArraySnapshots handed_out;
  std::vector<ArrayPtr> fenced_handed_out;
  std::mutex arguments_lock;  // the plug-in's own threads may read its arguments at once
};

// A 32-bit copy of an array's row indices or column starts.
struct IndexCopy {
  void* block = nullptr;
  std::size_t capacity = 0;   // bytes
  bool from_scratch = false;  // installed by the plug-in with mxSetIr / mxSetJc
};

// The 32-bit copies of one array's size arrays (size_views.h).
struct SizeViews {
  std::vector<int> dims;
  IndexCopy ir, jc;
  int holders = 0;  // open calls that were handed its index copies and may write into them
};

struct ArrayState {
  std::atomic<bool> interrupt{false};  // set from a signal handler: lock-free
  pthread_t host_thread = pthread_self();
  // Every array that exists, so that a stale or made-up handle is refused
  // instead of being read.
  std::unordered_set<const mxArray*> live_arrays;
  // The headers of the latest destroyed arrays wait here before their memory
  // is reused, so that a handle kept past its array's end is refused instead
  // of naming a newer array at the same address.
  std::array<mxArray*, 4096> retired{};
  std::size_t next_retired = 0;
  std::uint64_t destroyed = 0;  // arrays destroyed so far
  // The call stack, innermost last: frames[0, depth) are in use; the rest
  // wait to be reused.
  std::vector<std::unique_ptr<CallContext>> frames;
  std::size_t depth = 0;
  // The 32-bit copies handed to plug-ins built for 32-bit sizes, by array.
  std::unordered_map<const mxArray*, SizeViews> size_views;
  KeptBlocks kept_blocks;  // large data blocks of destroyed arrays, for reuse
  // Blocks of outside memory that arrays lend (lend_data), once per array
  // (one block may back two): never freed here.
  std::unordered_multiset<const void*> lent_blocks;
  FencedBlocks fenced;               // the blocks of fenced calls, and those retired
  Fence copy_fence = Fence::none;    // the fence of blocks the host makes now outside a call (fenced_copy)
  ScratchBlocks host_scratch;        // mxCalloc outside a plug-in call
  ScratchBlocks persistent_scratch;  // blocks made persistent: they outlive their call
  // What crashed calls made: never freed, as their state is unknown. Held
  // through a pointer that outlives this state, so that a leak checker at
  // exit sees them held rather than lost.
  struct Abandoned {
    std::vector<mxArray*> arrays;
    std::vector<void*> blocks;  // their data and scratch blocks, from where each allocation begins
  };
  Abandoned& abandoned = *new Abandoned;

  ArrayState() = default;
  ArrayState(const ArrayState&) = delete;
  ArrayState& operator=(const ArrayState&) = delete;
  ~ArrayState();
};

ArrayState& array_state();

}  // namespace mexhost
