/*
 * Turns a module name into a loaded plug-in, cached by name, and runs calls of it. Both forms of
 * call go through load, then run, which share the call memory and the policy kept in the loader.
 */
#include "loader.h"

#include <algorithm>
#include <optional>

#include "call_protocol.h"
#include "plugin_error.h"

namespace mexhost {

const Plugin& Loader::load(std::string_view name) {
  auto cached = plugins_.find(std::string(name));
  // A hit skips the name check and the path search, so a later change of the path does not affect
  // a plug-in already loaded.
  if (cached != plugins_.end()) return *cached->second;
  std::string key(name);
  if (!is_module_name(name))
    throw PluginError(key, "\"" + key + "\" is not a module name: use a letter, then letters, digits or '_'.");
  std::optional<std::filesystem::path> file = path_.find(name);
  if (!file) throw PluginError(key, "Unknown plug-in \"" + key + "\": no " + key + ".mexa64 on the plug-in path.");
  return load(name, *file);
}

const Plugin& Loader::load(std::string_view name, const std::filesystem::path& file) {
  std::string key(name);
  auto cached = plugins_.find(key);
  if (cached != plugins_.end()) return *cached->second;
  // The constructor throws before anything is stored, so a failed load leaves no entry and the
  // next call tries again. The map holds pointers, so a returned reference survives a rehash.
  auto plugin = std::make_unique<Plugin>(key, file);
  return *plugins_.emplace(key, std::move(plugin)).first->second;
}

std::vector<std::string> Loader::loaded() const {
  std::vector<std::string> names;
  for (const auto& entry : plugins_) names.push_back(entry.first);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<ArrayPtr> Loader::call(std::string_view name, int nlhs, std::span<const mxArray* const> args) {
  return run(load(name), nlhs, args);
}

std::vector<ArrayPtr> Loader::call(std::string_view name, const std::filesystem::path& file, int nlhs,
                                   std::span<const mxArray* const> args) {
  return run(load(name, file), nlhs, args);
}

std::vector<ArrayPtr> Loader::run(const Plugin& plugin, int nlhs, std::span<const mxArray* const> args) {
  if (nlhs < 0) throw PluginError(plugin.name(), "A call cannot request a negative number of results.");
  PluginCall call(plugin, memory_, policy_, nlhs, args);
  call.prepare();
  call.run();
  return call.settle();
}

}  // namespace mexhost
