#include "loader.h"

#include <algorithm>
#include <csignal>
#include <exception>
#include <iterator>
#include <optional>

#include "crash_guard.h"
#include "mex_host.h"
#include "mx_host.h"
#include "plugin_error.h"

namespace mexhost {

namespace {

std::string joined(const std::vector<std::string>& findings) {
  std::string text;
  for (const std::string& f : findings) {
    if (!text.empty()) text += '\n';
    text += "Strict check: the plug-in " + f;
  }
  return text;
}

// Why a call failed, with the identifier the plug-in's error gave, if any.
struct Failure {
  std::string message;
  std::string identifier;
};

// The failure of the plug-in's entry, if any. A plug-in that raises with no
// message still fails, with a message naming it.
std::optional<Failure> entry_failure(const Plugin& plugin, int nlhs, std::span<mxArray*> slots,
                                     std::span<const mxArray* const> args) {
  try {
    plugin.entry()(nlhs, slots.data(), static_cast<int>(args.size()), const_cast<const mxArray**>(args.data()));
    return std::nullopt;
  } catch (const CallError& error) {
    if (!error.message().empty()) return Failure{error.message(), error.identifier()};
    return Failure{"The plug-in \"" + plugin.name() + "\" raised an error without a message.", error.identifier()};
  } catch (const std::exception& error) {
    return Failure{std::string("The plug-in let a C++ exception escape: ") + error.what(), ""};
  } catch (...) {
    return Failure{"The plug-in let an unknown C++ exception escape.", ""};
  }
}

// Runs the plug-in's entry under the crash guard; gives its failure, if any,
// and sets crash when a signal ended it.
std::optional<Failure> run_entry(const Plugin& plugin, int nlhs, std::span<mxArray*> slots,
                                 std::span<const mxArray* const> args, std::optional<Crash>& crash) {
  struct Running {
    explicit Running(const std::string& name) { enter_plugin(name); }
    ~Running() { leave_plugin(); }
  } running(plugin.name());
  std::optional<Failure> failure;
  auto entry = [&] { failure = entry_failure(plugin, nlhs, slots, args); };
  crash = run_guarded(entry);
  return failure;
}

// The bytes of a's own data (a cell's: its element handles).
std::size_t data_bytes_of(const mxArray* a) { return mxGetNumberOfElements(a) * mxGetElementSize(a); }

std::string crash_message(const Plugin& plugin, const Crash& crash) {
  return "The call of plug-in \"" + plugin.name() + "\" was ended by " + describe(crash) +
         ". What the call made is abandoned, not freed, and the host's state may be damaged: save your work "
         "and restart.";
}

}  // namespace

const Plugin& Loader::load(std::string_view name) {
  auto cached = plugins_.find(std::string(name));
  if (cached != plugins_.end()) return *cached->second;
  std::string key(name);
  if (!is_module_name(name))
    throw PluginError(key, "\"" + key + "\" is not a module name: use a letter, then letters, digits or '_'.");
  std::optional<std::filesystem::path> file = path_.find(name);
  if (!file) throw PluginError(key, "Unknown plug-in \"" + key + "\": no " + key + ".mexa64 on the plug-in path.");
  auto plugin = std::make_unique<Plugin>(key, *file);
  return *plugins_.emplace(key, std::move(plugin)).first->second;
}

std::vector<std::string> Loader::loaded() const {
  std::vector<std::string> names;
  for (const auto& entry : plugins_) names.push_back(entry.first);
  std::sort(names.begin(), names.end());
  return names;
}

std::string Loader::unreturnable_result(std::span<mxArray* const> slots, int nlhs) const {
  for (std::size_t i = 0; i < slots.size(); ++i) {
    mxArray* slot = slots[i];
    std::string which = "Result " + std::to_string(i + 1);
    if (slot == nullptr && static_cast<int>(i) < nlhs)
      return which + " of the " + std::to_string(nlhs) + " requested was not assigned.";
    if (slot != nullptr && !is_live_array(slot))
      return which + " is a handle to an array that does not exist (destroyed, or not made by this host).";
    if (slot != nullptr) {
      const std::string fault = sparse_fault(slot);
      if (!fault.empty()) return which + " is an ill-formed sparse array: " + fault + ".";
    }
  }
  return {};
}

std::vector<ArrayPtr> Loader::call(std::string_view name, int nlhs, std::span<const mxArray* const> args) {
  const Plugin& plugin = load(name);
  if (nlhs < 0) throw PluginError(plugin.name(), "A call cannot request a negative number of results.");
  // A plug-in calling a plug-in through the host nests a call inside this
  // one: each call has vectors of its own, the outermost reusing the kept ones.
  Borrowed<mxArray*> slots_lease(slots_, ++depth_ > 1);
  Borrowed<std::uint64_t> prints_lease(argument_prints_, depth_ > 1);
  struct Depth {
    int& depth;
    ~Depth() { --depth; }
  } depth{depth_};
  std::vector<mxArray*>& slots = slots_lease.vector;
  std::vector<std::uint64_t>& argument_prints = prints_lease.vector;
  // Spare slots past the ones the call may fill take a stray write.
  const std::size_t fillable = static_cast<std::size_t>(nlhs > 0 ? nlhs : 1);
  slots.assign(fillable + kSpareSlots, nullptr);
  const std::span<mxArray*> result_slots(slots.data(), fillable);
  ArraySnapshots nested_snapshots;
  ArraySnapshots& snapshots = depth_ > 1 ? nested_snapshots : snapshots_;
  if (strict_) protect(snapshots, argument_prints, args);

  const std::size_t frames_before = call_depth();
  const int depth_inside = depth_;
  try {
    begin_call();
  } catch (const CallError& error) {
    throw PluginError(plugin.name(), error.message());
  }
  std::optional<Crash> crash;
  std::optional<Failure> failure = run_entry(plugin, nlhs, slots, args, crash);
  // What the call wrote where it may not is put right before anything reads it.
  std::vector<std::string> findings;
  std::vector<std::string> warnings;
  if (strict_) findings = undo_misuse(snapshots, argument_prints, slots, fillable, args, warnings);
  // A call that fails anyway reports all it found.
  if (crash || failure) std::move(warnings.begin(), warnings.end(), std::back_inserter(findings));
  if (crash) {
    abandon_call(frames_before);
    depth_ = depth_inside;                          // a crash inside a nested call skipped its ending
    if (crash->signal == SIGINT) take_interrupt();  // acted on: the call is over
    std::string message = crash_message(plugin, *crash);
    if (!findings.empty()) message += "\n" + joined(findings);
    throw PluginError::crash(plugin.name(), message, crash->signal, std::move(findings));
  }
  if (!failure) {
    std::string unreturnable = unreturnable_result(result_slots, nlhs);
    if (!unreturnable.empty()) failure = Failure{std::move(unreturnable), ""};
  }
  if (failure) {
    for (std::string& f : abort_call()) findings.push_back(std::move(f));
    if (!strict_) throw PluginError(plugin.name(), failure->message, failure->identifier);
    if (!findings.empty()) failure->message += "\n" + joined(findings);
    throw PluginError::with_findings(plugin.name(), failure->message, std::move(findings), false, failure->identifier);
  }

  for (std::string& f : end_call(result_slots, &warnings)) findings.push_back(std::move(f));
  std::vector<ArrayPtr> results;
  results.reserve(result_slots.size());
  for (mxArray* r : result_slots)
    if (r != nullptr) results.emplace_back(r);
  if (strict_) {
    if (warnings_as_errors_ || !findings.empty())
      std::move(warnings.begin(), warnings.end(), std::back_inserter(findings));
    else
      for (const std::string& w : warnings)
        show_warning("Strict check: the plug-in " + plugin.name() + " " + w, "mexhost:strict");
    if (!findings.empty()) {
      const std::string message = joined(findings);
      throw PluginError::with_findings(plugin.name(), message, std::move(findings), true);
    }
    for (const ArrayPtr& r : results) watch_result(r.get());
  }
  return results;
}

void Loader::protect(ArraySnapshots& snapshots, std::vector<std::uint64_t>& argument_prints,
                     std::span<const mxArray* const> args) const {
  snapshots.clear();
  argument_prints.clear();
  for (const mxArray* a : args) {
    const bool copied = a != nullptr && data_bytes_of(a) <= kMaxCopiedArgument;
    snapshots.add(copied ? a : nullptr, true);
    argument_prints.push_back(copied ? 0 : fingerprint(a));
  }
  for (const mxArray* r : recent_results_)
    if (r != nullptr && is_live_array(r)) snapshots.add(r, false);
}

std::vector<std::string> Loader::undo_misuse(ArraySnapshots& snapshots,
                                             const std::vector<std::uint64_t>& argument_prints,
                                             std::span<mxArray*> slots, std::size_t fillable,
                                             std::span<const mxArray* const> args,
                                             std::vector<std::string>& warnings) const {
  std::vector<std::string> findings;
  for (std::size_t i = fillable; i < slots.size(); ++i) {
    if (slots[i] == nullptr) continue;
    warnings.push_back("wrote into result slot " + std::to_string(i + 1) + ", but this call may fill only " +
                       (fillable == 1 ? "the first" : "the first " + std::to_string(fillable)) +
                       "; the host destroyed the extra results.");
    break;
  }
  for (std::size_t entry : snapshots.restore_changed()) {
    findings.push_back(entry < args.size()
                           ? "changed argument " + std::to_string(entry + 1) +
                                 ", which is read-only; the host put its value back."
                           : std::string("wrote into an array an earlier call returned, which belongs to its caller "
                                         "now; the host put its value back."));
  }
  // Arguments too large to copy are only compared.
  for (std::size_t i = 0; i < args.size(); ++i)
    if (argument_prints[i] != 0 && fingerprint(args[i]) != argument_prints[i])
      findings.push_back("changed argument " + std::to_string(i + 1) + ", which is read-only.");
  return findings;
}

void Loader::watch_result(const mxArray* r) {
  if (data_bytes_of(r) > kMaxWatchedResult) return;
  recent_results_[next_recent_] = r;
  next_recent_ = (next_recent_ + 1) % recent_results_.size();
}

}  // namespace mexhost
