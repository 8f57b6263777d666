// Finds plug-ins by module name, loads each once, and runs calls of them
// under the host's call protocol.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mx_host.h"
#include "plugin.h"
#include "plugin_path.h"

namespace mexhost {

class Loader {
 public:
  // In strict mode a call also fails when the plug-in wrongly frees scratch
  // memory, overruns a block, changes an argument, or stores one array in two
  // places; otherwise the host quietly repairs what it can. What hosts
  // tolerate (scratch left for the host to free, results written past the
  // requested count) is warned of, the call's results kept, or fails the
  // call too with warnings_as_errors.
  explicit Loader(PluginPath path, bool strict = false, bool warnings_as_errors = false)
      : path_(std::move(path)), strict_(strict), warnings_as_errors_(warnings_as_errors) {}
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;
  // Ends the session (end_session); so the host's state (host_state) must
  // outlive the loader.
  ~Loader() { end_session(); }

  const PluginPath& path() const { return path_; }
  bool strict() const { return strict_; }

  bool can_find(std::string_view name) const { return path_.find(name).has_value(); }

  // The cached plug-in, loaded and checked on first use; throws PluginError.
  const Plugin& load(std::string_view name);

  // The names of the plug-ins loaded now, sorted.
  std::vector<std::string> loaded() const;

  // One call of the plug-in with nlhs requested results. Gives back the nlhs
  // results, or when nlhs is 0 the call's answer if it set one. Throws
  // PluginError with the plug-in's message, or the host's, when it fails.
  std::vector<ArrayPtr> call(std::string_view name, int nlhs, std::span<const mxArray* const> args);

  // Unloads the plug-in (clear NAME) after running its exit handler, so that
  // its next call loads the file anew. Gives why it stays loaded (locked by
  // mexLock, or running now) or what went wrong on the way; empty when it
  // went, or was not loaded.
  std::string unload(std::string_view name);
  std::vector<std::string> unload_all();  // every plug-in; the messages of unload
  // At the session's end: every plug-in's exit handler runs, locked or not,
  // and only then do the libraries close. Gives the handlers' failures.
  std::vector<std::string> end_session();

 private:
  // Strict mode keeps copies of the arguments (fingerprints of those too
  // large to copy) and of the latest small results of strict calls, which
  // a plug-in might still hold pointers into.
  static constexpr std::size_t kMaxCopiedArgument = std::size_t{64} << 20;
  static constexpr std::size_t kMaxWatchedResult = std::size_t{1} << 20;
  static constexpr std::size_t kSpareSlots = 8;
  void protect(ArraySnapshots& snapshots, std::vector<std::uint64_t>& argument_prints,
               std::span<const mxArray* const> args) const;
  // Reports, and puts right where it can, what the call wrote where it may
  // not: arguments, results of earlier calls; and, in warnings, spare result
  // slots (their arrays are destroyed with the call).
  std::vector<std::string> undo_misuse(ArraySnapshots& snapshots, const std::vector<std::uint64_t>& argument_prints,
                                       std::span<mxArray*> slots, std::size_t fillable,
                                       std::span<const mxArray* const> args, std::vector<std::string>& warnings) const;
  void watch_result(const mxArray* r);

  // Why the call's result slots cannot be handed back, or empty when they can.
  std::string unreturnable_result(std::span<mxArray* const> slots, int nlhs) const;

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

  PluginPath path_;
  const bool strict_;
  const bool warnings_as_errors_;
  std::unordered_map<std::string, std::unique_ptr<Plugin>> plugins_;
  // Kept between calls so that a call allocates only what it needs.
  std::vector<mxArray*> slots_;
  std::vector<std::uint64_t> argument_prints_;
  int depth_ = 0;             // calls of this loader now running, nested ones included
  ArraySnapshots snapshots_;  // the outermost call's
  std::array<const mxArray*, 16> recent_results_{};
  std::size_t next_recent_ = 0;
};

}  // namespace mexhost
