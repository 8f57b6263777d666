// One loaded plug-in: its library handle and its two entry points, checked
// once when it is loaded.
#pragma once

#include <filesystem>
#include <string>

#include "mex.h"

namespace mexhost {

using EntryFunction = void (*)(int, mxArray*[], int, const mxArray*[]);
using VersionFunction = void (*)(unsigned*, unsigned*);

class Plugin {
 public:
  // Opens the library and checks both exports and the interface version;
  // throws PluginError naming the plug-in when any is wrong.
  Plugin(std::string name, const std::filesystem::path& file);
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  ~Plugin();

  const std::string& name() const { return name_; }
  const std::filesystem::path& file() const { return file_; }
  EntryFunction entry() const { return entry_; }
  unsigned release() const { return release_; }

 private:
  std::string name_;
  std::filesystem::path file_;
  void* library_ = nullptr;
  EntryFunction entry_ = nullptr;
  unsigned release_ = 0;
};

}  // namespace mexhost
