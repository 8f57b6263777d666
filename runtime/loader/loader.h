// Finds plug-ins by module name, loads each once, and runs calls of them
// under the host's call protocol.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "call_protocol.h"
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
  // requested count, an argument read as a class it is not whose class the
  // call never asked) is warned of, the call's results kept, or fails the
  // call too with warnings_as_errors.
  // A fence other than none is the fenced strict mode (call_protocol.h); it
  // implies strict.
  explicit Loader(PluginPath path, bool strict = false, bool warnings_as_errors = false, Fence fence = Fence::none)
      : path_(std::move(path)), policy_{strict || fence != Fence::none, warnings_as_errors, fence} {}
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;
  // Ends the session (end_session); so the host's state (host_state) must
  // outlive the loader.
  ~Loader() { end_session(); }

  const PluginPath& path() const { return path_; }
  PluginPath& path() { return path_; }  // for addpath and rmpath
  bool strict() const { return policy_.strict; }
  Fence fence() const { return policy_.fence; }

  bool can_find(std::string_view name) const { return path_.find(name).has_value(); }

  // The cached plug-in, loaded and checked on first use; throws PluginError.
  const Plugin& load(std::string_view name);
  // The same, loaded from file (where the caller found it on the path) on first use.
  const Plugin& load(std::string_view name, const std::filesystem::path& file);

  // The names of the plug-ins loaded now, sorted.
  std::vector<std::string> loaded() const;

  // One call of the plug-in with nlhs requested results. Gives back the nlhs
  // results, or when nlhs is 0 the call's answer if it set one. Throws
  // PluginError with the plug-in's message, or the host's, when it fails.
  std::vector<ArrayPtr> call(std::string_view name, int nlhs, std::span<const mxArray* const> args);
  // The same, of the plug-in at file (as load takes it).
  std::vector<ArrayPtr> call(std::string_view name, const std::filesystem::path& file, int nlhs,
                             std::span<const mxArray* const> args);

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
  std::vector<ArrayPtr> run(const Plugin& plugin, int nlhs, std::span<const mxArray* const> args);

  PluginPath path_;
  const StrictPolicy policy_;
  std::unordered_map<std::string, std::unique_ptr<Plugin>> plugins_;
  CallMemory memory_;  // kept between calls so that a call allocates only what it needs
};

}  // namespace mexhost
