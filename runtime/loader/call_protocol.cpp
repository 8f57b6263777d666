#include "call_protocol.h"

#include <cstdio>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <exception>

#include "mex_host.h"
#include "plugin_error.h"
#include "process_state.h"

namespace mexhost {

namespace {

// Strict mode copies the arguments (fingerprints those too large to copy)
// and watches the small results of earlier calls.
constexpr std::size_t kMaxCopiedArgument = std::size_t{64} << 20;
constexpr std::size_t kMaxWatchedResult = std::size_t{1} << 20;
// Spare slots past the ones the call may fill take a plug-in's results
// beyond those asked for; a guard of as many slots as the guard zones of
// blocks reach, past them, takes a write further out.
constexpr std::size_t kSpareSlots = 64;
constexpr std::size_t kGuardSlots = 16;

// "2", "2 and 5", "2 to 16", "2, 4 and 6 to 9": ascending numbers, runs as ranges.
std::string listed(const std::vector<std::size_t>& numbers) {
  std::vector<std::string> runs;
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (j < i + 2) j = i;  // two in a row are listed one by one
    runs.push_back(std::to_string(numbers[i]) + (j > i ? " to " + std::to_string(numbers[j]) : ""));
    i = j + 1;
  }
  std::string text;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i != 0) text += i + 1 == runs.size() ? " and " : ", ";
    text += runs[i];
  }
  return text;
}

std::string joined(const std::vector<std::string>& findings) {
  std::string text;
  for (const std::string& f : findings) {
    if (!text.empty()) text += '\n';
    text += "Strict check: the plug-in " + f;
  }
  return text;
}

// The bytes of a's own data (a cell's: its element handles).
std::size_t data_bytes_of(const mxArray* a) { return mxGetNumberOfElements(a) * mxGetElementSize(a); }

// access: what an access at a fence reached, or empty.
std::string crash_message(const Plugin& plugin, const Crash& crash, const std::string& access) {
  return "The call of plug-in \"" + plugin.name() + "\" was ended by " + describe(crash) +
         (access.empty() ? "" : ": it " + access) +
         ". What the call made is abandoned, not freed, and the host's state may be damaged: save your work "
         "and restart.";
}

std::string fence_message(const Plugin& plugin, const std::string& access) {
  return "The call of plug-in \"" + plugin.name() + "\" was stopped at a fence: it " + access + ".";
}

// True when the instruction lies in libmx or libmex, which may have been
// amid a change of the host's state.
bool in_host_library(std::uintptr_t instruction) {
  auto base_of = [](const void* address) -> const void* {
    Dl_info info{};
    return dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
  };
  static const void* const mx = base_of(reinterpret_cast<const void*>(&mxMalloc));
  static const void* const mex = base_of(reinterpret_cast<const void*>(&mexPrintf));
  const void* base = base_of(reinterpret_cast<const void*>(instruction));
  return instruction == 0 || base == nullptr || base == mx || base == mex;
}

std::string exit_message(const Plugin& plugin, const Crash& crash) {
  return "The plug-in \"" + plugin.name() + "\" called " + crash.exit_function + "(" +
         std::to_string(crash.exit_status) + ") to end the process; the host ended only its call.";
}

std::string sanitizer_message(const Plugin& plugin, const std::string& report) {
  return "The call of plug-in \"" + plugin.name() + "\" was ended by UndefinedBehaviorSanitizer's report above (" +
         report + "); what it returned is discarded.";
}

// A fork's child came back from the plug-in into the host: were it to go on,
// the session's later statements would run twice.
[[noreturn]] void end_forked_child(const Plugin& plugin) {
  const std::string message = "The plug-in \"" + plugin.name() + "\" forked, and its child process (" +
                              std::to_string(getpid()) +
                              ") returned into the host; the child ends here, so that the session goes on once.\n";
  ssize_t ignored = write(notice_descriptor(), message.data(), message.size());
  (void)ignored;
  _exit(1);
}

}  // namespace

PluginCall::PluginCall(const Plugin& plugin, CallMemory& memory, StrictPolicy policy, int nlhs,
                       std::span<const mxArray* const> args)
    : plugin_(plugin),
      memory_(memory),
      policy_(policy),
      nlhs_(nlhs),
      args_(args),
      depth_(++memory.depth),
      // A plug-in calling a plug-in through the host nests a call inside this
      // one: each call has buffers of its own, the outermost reusing the kept ones.
      slots_(memory.slots, depth_ > 1),
      argument_prints_(memory.argument_prints, depth_ > 1),
      snapshots_(depth_ > 1 ? nested_snapshots_ : memory.snapshots) {}

PluginCall::~PluginCall() {
  for (std::size_t i = 0; i < fenced_args_.size(); ++i)
    retire_fenced_copy(std::move(fenced_args_[i]), "argument " + std::to_string(i + 1) + " of an earlier call");
  --memory_.depth;
}

void PluginCall::prepare() {
  fillable_ = static_cast<std::size_t>(nlhs_ > 0 ? nlhs_ : 1);
  slots_.vector.assign(fillable_ + kSpareSlots + kGuardSlots, nullptr);
  if (policy_.strict) protect();
  handed_args_.assign(args_.begin(), args_.end());
  frames_before_ = call_depth();
  try {
    if (policy_.fence != Fence::none) {
      for (const mxArray*& a : handed_args_)
        if (a != nullptr) a = fenced_args_.emplace_back(fenced_copy(a, policy_.fence)).get();
    }
    begin_call(policy_.strict ? std::span<const mxArray* const>(handed_args_) : std::span<const mxArray* const>{},
               policy_.fence);
  } catch (const CallError& error) {
    throw PluginError(plugin_.name(), error.message());
  }
}

void PluginCall::run() {
  // A plug-in that raises with no message still fails, with a message naming it.
  auto entry = [this] {
    std::vector<mxArray*>& slots = slots_.vector;
    try {
      plugin_.entry()(nlhs_, slots.data(), static_cast<int>(handed_args_.size()), handed_args_.data());
    } catch (const CallError& error) {
      failure_ =
          error.message().empty()
              ? Failure{"The plug-in \"" + plugin_.name() + "\" raised an error without a message.", error.identifier()}
              : Failure{error.message(), error.identifier()};
    } catch (const std::exception& error) {
      failure_ = Failure{std::string("The plug-in let a C++ exception escape: ") + error.what(), ""};
    } catch (...) {
      failure_ = Failure{"The plug-in let an unknown C++ exception escape.", ""};
    }
  };
  const HostStacks stacks = host_stacks();
  {
    struct Running {
      explicit Running(const std::string& name) {
        enter_plugin(name);
        plugin_code_runs(true);
      }
      ~Running() {
        plugin_code_runs(false);
        leave_plugin();
      }
    } running(plugin_.name());
    // What was printed reaches its file or pipe first, so that a plug-in
    // that ends the process loses none of it.
    std::fflush(stdout);
    ProcessWatch watch(plugin_.name());
    crash_ = run_guarded(entry);
    if (crash_ && crash_->address != 0 && policy_.fence != Fence::none) {
      fenced_access_ =
          fenced_access(crash_->address, crash_->write, std::span(slots_.vector.data(), fillable_), handed_args_);
      fault_in_plugin_ = !fenced_access_.empty() && !in_host_library(crash_->instruction);
    }
    if (forked_in_call()) end_forked_child(plugin_);
    for (std::string& change : watch.restore()) findings_.warnings.push_back(std::move(change));
    if (!crash_ && !watch.sanitizer_report().empty())
      failure_ = Failure{sanitizer_message(plugin_, watch.sanitizer_report()), ""};
  }
  if (memory_.depth != depth_) drop_skipped_calls(stacks);
  if (!crash_) settle_index_views();  // what a plug-in built for 32-bit sizes wrote, before anything reads it
  // What the call wrote where it may not is put right before anything reads it.
  if (policy_.strict) {
    undo_misuse();
    for (std::string& m : argument_misreads(frames_before_)) findings_.warnings.push_back(std::move(m));
  }
}

std::vector<ArrayPtr> PluginCall::settle() {
  if (crash_) throw_crash(*crash_);
  if (!failure_) {
    std::string unreturnable = unreturnable_result();
    if (!unreturnable.empty()) failure_ = Failure{std::move(unreturnable), ""};
  }
  if (failure_) {
    for (std::string& f : abort_call()) findings_.errors.push_back(std::move(f));
    throw_failure(std::move(*failure_));
  }
  const std::span<mxArray*> result_slots(slots_.vector.data(), fillable_);
  for (std::string& f : end_call(result_slots, &findings_.warnings)) findings_.errors.push_back(std::move(f));
  std::vector<ArrayPtr> results;
  results.reserve(result_slots.size());
  for (mxArray* r : result_slots)
    if (r != nullptr) results.emplace_back(r);
  std::vector<std::string> reported = reported_findings(false);
  if (!reported.empty()) {
    const std::string message = joined(reported);
    throw PluginError::refused_results(plugin_.name(), message, std::move(reported), std::move(results));
  }
  if (policy_.strict)
    for (const ArrayPtr& r : results) watch_result(r.get());
  return results;
}

std::vector<std::string> PluginCall::reported_findings(bool call_failed) {
  if (!policy_.strict) return {};
  std::vector<std::string> reported = std::move(findings_.errors);
  if (call_failed || policy_.warnings_as_errors || !reported.empty())
    for (std::string& w : findings_.warnings) reported.push_back(std::move(w));
  else
    for (const std::string& w : findings_.warnings)
      show_warning("Strict check: the plug-in " + plugin_.name() + " " + w, "mexhost:strict");
  findings_ = {};
  return reported;
}

void PluginCall::throw_crash(const Crash& crash) {
  // A call that ended the process from its own code left the heap sound:
  // what it made is freed as for an error.
  // So did one stopped at a fence in its own code, before the access.
  if ((crash.exit_function != nullptr || fault_in_plugin_) && call_depth() == frames_before_ + 1 && call_open()) {
    for (std::string& f : abort_call()) findings_.errors.push_back(std::move(f));
  } else {
    abandon_call(frames_before_);
  }
  memory_.depth = depth_;                        // a crash inside a nested call skipped its ending
  if (crash.signal == SIGINT) take_interrupt();  // acted on: the call is over
  std::vector<std::string> reported = reported_findings(true);
  std::string message = crash.exit_function != nullptr ? exit_message(plugin_, crash)
                        : fault_in_plugin_             ? fence_message(plugin_, fenced_access_)
                                                       : crash_message(plugin_, crash, fenced_access_);
  if (!reported.empty()) message += "\n" + joined(reported);
  throw PluginError::crash(plugin_.name(), message, crash.signal, std::move(reported));
}

void PluginCall::throw_failure(Failure failure) {
  std::vector<std::string> reported = reported_findings(true);
  if (!reported.empty()) failure.message += "\n" + joined(reported);
  throw PluginError::with_findings(plugin_.name(), failure.message, std::move(reported), false, failure.identifier);
}

// The plug-in jumped (longjmp) out of a call nested in its own, through the
// host: that call's frames, the host's and the language's, never ended. They
// go now, what they own passing to this call, so the session's stacks are as
// they were before it.
void PluginCall::drop_skipped_calls(const HostStacks& stacks) {
  fold_skipped_frames(frames_before_ + 1);
  plugin_code_runs(false);  // the end of its run was noted in the skipped call's frame
  drop_host_stacks_to(stacks);
  memory_.depth = depth_;
  findings_.errors.push_back(
      "jumped (longjmp) out of a call it made through the host; the host ended what that call left open.");
}

void PluginCall::protect() {
  snapshots_.clear();
  std::vector<std::uint64_t>& prints = argument_prints_.vector;
  prints.clear();
  for (const mxArray* a : args_) {
    const bool copied = a != nullptr && data_bytes_of(a) <= kMaxCopiedArgument;
    snapshots_.add(copied ? a : nullptr, true);
    prints.push_back(copied ? 0 : fingerprint(a));
  }
  // An array destroyed since leaves the lists, so that no later call looks it up again.
  for (const mxArray*& r : memory_.recent_results) {
    if (r != nullptr && !is_live_array(r)) r = nullptr;
    if (r != nullptr) snapshots_.add(r, false);
  }
  first_recent_argument_ = snapshots_.size();
  for (const mxArray*& r : memory_.recent_arguments) {
    if (r == nullptr || std::find(args_.begin(), args_.end(), r) != args_.end()) continue;
    if (!is_live_array(r)) r = nullptr;
    if (r != nullptr) snapshots_.add(r, false);
  }
  for (const mxArray* a : args_) watch_argument(a);
}

// Reports, and puts right where it can, what the call wrote where it may
// not: arguments, results of earlier calls; and, as a warning, spare result
// slots (their arrays are destroyed with the call).
void PluginCall::undo_misuse() {
  std::vector<mxArray*>& slots = slots_.vector;
  std::vector<std::size_t> spare;
  for (std::size_t i = fillable_; i < fillable_ + kSpareSlots; ++i)
    if (slots[i] != nullptr) spare.push_back(i + 1);
  if (!spare.empty())
    findings_.warnings.push_back("wrote into result slot" + std::string(spare.size() == 1 ? " " : "s ") +
                                 listed(spare) + ", but this call may fill only " +
                                 (fillable_ == 1 ? "the first" : "the first " + std::to_string(fillable_)) +
                                 "; the host destroyed the extra results.");
  for (std::size_t i = fillable_ + kSpareSlots; i < slots.size(); ++i) {
    if (slots[i] == nullptr) continue;
    findings_.errors.push_back("wrote past the " + std::to_string(fillable_ + kSpareSlots) +
                               " result slots the host gives, into slot " + std::to_string(i + 1) + ".");
    std::fill(slots.begin() + static_cast<std::ptrdiff_t>(i), slots.end(), nullptr);
    break;
  }
  for (std::size_t i = 0; i < args_.size(); ++i)
    for (std::string& f : guard_zone_writes(args_[i], "argument " + std::to_string(i + 1)))
      findings_.errors.push_back(std::move(f));
  for (const mxArray* r : memory_.recent_results) {
    if (r == nullptr) continue;
    static const std::string earlier = "an array an earlier call returned";
    for (std::string& f : guard_zone_writes(r, earlier)) findings_.errors.push_back(std::move(f));
  }
  for (std::size_t entry : snapshots_.restore_changed()) {
    findings_.errors.push_back(
        entry < args_.size()
            ? "changed argument " + std::to_string(entry + 1) + ", which is read-only; the host put its value back."
        : entry < first_recent_argument_
            ? std::string("wrote into an array an earlier call returned, which belongs to its caller now; the host "
                          "put its value back.")
            : std::string("wrote into an argument of an earlier call (through a pointer kept from it), which is "
                          "read-only; the host put its value back."));
  }
  // Arguments too large to copy are only compared.
  const std::vector<std::uint64_t>& prints = argument_prints_.vector;
  for (std::size_t i = 0; i < args_.size(); ++i)
    if (prints[i] != 0 && fingerprint(args_[i]) != prints[i])
      findings_.errors.push_back("changed argument " + std::to_string(i + 1) + ", which is read-only.");
}

// Why the call's result slots cannot be handed back, or empty when they can.
std::string PluginCall::unreturnable_result() const {
  for (std::size_t i = 0; i < fillable_; ++i) {
    mxArray* slot = slots_.vector[i];
    std::string which = "Result " + std::to_string(i + 1);
    if (slot == nullptr && static_cast<int>(i) < nlhs_)
      return which + " of the " + std::to_string(nlhs_) + " requested was not assigned.";
    if (slot != nullptr && !is_live_array(slot))
      return which + " is a handle to an array that does not exist (destroyed, or not made by this host).";
    if (slot != nullptr) {
      const std::string fault = sparse_fault(slot);
      if (!fault.empty()) return which + " is an ill-formed sparse array: " + fault + ".";
    }
  }
  return {};
}

void PluginCall::watch_argument(const mxArray* a) {
  if (a == nullptr || data_bytes_of(a) > kMaxWatchedResult) return;
  std::array<const mxArray*, 16>& recent = memory_.recent_arguments;
  if (std::find(recent.begin(), recent.end(), a) != recent.end()) return;
  recent[memory_.next_recent_argument] = a;
  memory_.next_recent_argument = (memory_.next_recent_argument + 1) % recent.size();
}

void PluginCall::watch_result(const mxArray* r) {
  if (data_bytes_of(r) > kMaxWatchedResult) return;
  memory_.recent_results[memory_.next_recent] = r;
  memory_.next_recent = (memory_.next_recent + 1) % memory_.recent_results.size();
}

}  // namespace mexhost
