// A plug-in call that failed: the plug-in's own error, a refusal to load it,
// or a misuse the host caught. mexhost shows it as "Error using NAME".
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "mx_host.h"

namespace mexhost {

// identifier is the one the plug-in's mexErrMsgIdAndTxt gave, or empty.
class PluginError : public std::runtime_error {
 public:
  PluginError(std::string plugin, const std::string& message, std::string identifier = "")
      : std::runtime_error(message), plugin_(std::move(plugin)), identifier_(std::move(identifier)) {}
  const std::string& plugin() const { return plugin_; }
  const std::string& identifier() const { return identifier_; }

  // What the strict checks found in the call, each a sentence about the
  // plug-in ("changed argument 2, ..."); they are in the message too.
  const std::vector<std::string>& findings() const { return findings_; }
  // The signal that ended the call when the plug-in crashed; 0 otherwise.
  int signal() const { return signal_; }
  // True when the findings alone failed the call: the plug-in itself
  // neither raised nor crashed.
  bool only_findings() const { return only_findings_; }

  // The results of a call that the findings alone failed, for a caller that
  // looks at them all the same; empty for any other failure.
  std::vector<ArrayPtr> take_results() const {
    if (!results_) return {};
    return std::move(*results_);
  }

  static PluginError crash(std::string plugin, const std::string& message, int signal,
                           std::vector<std::string> findings) {
    PluginError error(std::move(plugin), message);
    error.signal_ = signal;
    error.findings_ = std::move(findings);
    return error;
  }
  static PluginError with_findings(std::string plugin, const std::string& message, std::vector<std::string> findings,
                                   bool only_findings, std::string identifier = "") {
    PluginError error(std::move(plugin), message, std::move(identifier));
    error.findings_ = std::move(findings);
    error.only_findings_ = only_findings;
    return error;
  }
  static PluginError refused_results(std::string plugin, const std::string& message, std::vector<std::string> findings,
                                     std::vector<ArrayPtr> results) {
    PluginError error = with_findings(std::move(plugin), message, std::move(findings), true);
    error.results_ = std::make_shared<std::vector<ArrayPtr>>(std::move(results));
    return error;
  }

 private:
  std::string plugin_;
  std::vector<std::string> findings_;
  int signal_ = 0;
  bool only_findings_ = false;
  std::string identifier_;
  std::shared_ptr<std::vector<ArrayPtr>> results_;  // shared: an exception is copied
};

}  // namespace mexhost
