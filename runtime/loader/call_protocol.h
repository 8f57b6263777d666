// One call of a plug-in under the host's call protocol, in three steps:
// prepare (buffers, strict copies of what the call must not change, the
// call's frame), run (the entry under the crash guard, then putting right
// what it wrote where it may not) and settle (ending the frame, and the
// call's results or its error). What the call found is gathered at two
// levels and reported in one place, whichever way the call ends.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "crash_guard.h"
#include "mex_host.h"
#include "mx_host.h"
#include "plugin.h"

namespace mexhost {

// What a loader keeps from call to call: buffers the outermost call reuses,
// how deep calls nest now, and the latest small results and arguments of
// strict calls, which a plug-in might still hold pointers into.
struct CallMemory {
  std::vector<mxArray*> slots;
  std::vector<std::uint64_t> argument_prints;
  ArraySnapshots snapshots;  // the outermost call's
  int depth = 0;             // calls running now, nested ones included
  std::array<const mxArray*, 16> recent_results{};
  std::size_t next_recent = 0;
  std::array<const mxArray*, 16> recent_arguments{};
  std::size_t next_recent_argument = 0;
};

// Strict mode reports misuse: errors fail the call; warnings (what hosts
// tolerate) keep its results, or fail it too with warnings_as_errors.
// The fenced strict mode (fence not none) also hands the plug-in its
// arguments in read-only fenced pages, which lose all access when the call
// ends, and puts every block it makes against a fence (mx_host.h).
struct StrictPolicy {
  bool strict = false;
  bool warnings_as_errors = false;
  Fence fence = Fence::none;
};

class PluginCall {
 public:
  PluginCall(const Plugin& plugin, CallMemory& memory, StrictPolicy policy, int nlhs,
             std::span<const mxArray* const> args);
  PluginCall(const PluginCall&) = delete;
  PluginCall& operator=(const PluginCall&) = delete;
  ~PluginCall();

  // Throws PluginError when the call cannot begin.
  void prepare();
  void run();
  // The nlhs results (or, when nlhs is 0, the call's answer if it set one);
  // throws PluginError with the plug-in's message, or the host's, when the
  // call failed.
  std::vector<ArrayPtr> settle();

 private:
  // Why a call failed, with the identifier the plug-in's error gave, if any.
  struct Failure {
    std::string message;
    std::string identifier;
  };
  // What the strict checks found, each a sentence about the plug-in.
  struct Findings {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
  };

  // The kept vector for the outermost call, a fresh one for a nested call;
  // the kept one returns to its place, capacity and all, when the lease ends.
  template <typename T>
  struct Borrowed {
    Borrowed(std::vector<T>& kept, bool nested) : kept(nested ? nullptr : &kept) {
      if (!nested) vector = std::move(kept);
    }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    ~Borrowed() {
      if (kept != nullptr) *kept = std::move(vector);
    }
    std::vector<T>* kept;
    std::vector<T> vector;
  };

  void protect();
  void drop_skipped_calls(const HostStacks& stacks);
  void undo_misuse();
  std::string unreturnable_result() const;
  // The one place findings are assembled: what the call's error lists, in
  // order (errors, then warnings when they join it). Warnings join when the
  // call fails anyway, when they count as errors, or when errors fail it;
  // otherwise they are shown as warnings here. Empty in lenient mode.
  std::vector<std::string> reported_findings(bool call_failed);
  [[noreturn]] void throw_crash(const Crash& crash);
  [[noreturn]] void throw_failure(Failure failure);
  void watch_result(const mxArray* r);
  void watch_argument(const mxArray* a);

  const Plugin& plugin_;
  CallMemory& memory_;
  const StrictPolicy policy_;
  const int nlhs_;
  const std::span<const mxArray* const> args_;
  const int depth_;  // memory_.depth inside this call: above 1 when nested in another
  Borrowed<mxArray*> slots_;
  Borrowed<std::uint64_t> argument_prints_;
  ArraySnapshots nested_snapshots_;
  ArraySnapshots& snapshots_;
  std::size_t fillable_ = 0;               // slots the call may fill; spare ones follow
  std::size_t first_recent_argument_ = 0;  // snapshots from this entry on are arguments of earlier calls
  std::size_t frames_before_ = 0;
  std::optional<Crash> crash_;
  // Fenced mode: the copies of the arguments handed to the plug-in, and what
  // a fault at a fence reached (empty: none), and whether it faulted in the
  // plug-in's own code, so that the host's state is sound.
  std::vector<ArrayPtr> fenced_args_;
  std::vector<const mxArray*> handed_args_;
  std::string fenced_access_;
  bool fault_in_plugin_ = false;
  std::optional<Failure> failure_;
  Findings findings_;
};

}  // namespace mexhost
