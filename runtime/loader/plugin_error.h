// A plug-in call that failed: the plug-in's own error, a refusal to load it,
// or a misuse the host caught. mexhost shows it as "Error using NAME".
#pragma once

#include <stdexcept>
#include <string>

namespace mexhost {

class PluginError : public std::runtime_error {
 public:
  PluginError(std::string plugin, const std::string& message)
      : std::runtime_error(message), plugin_(std::move(plugin)) {}
  const std::string& plugin() const { return plugin_; }

 private:
  std::string plugin_;
};

}  // namespace mexhost
