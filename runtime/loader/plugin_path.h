// Where plug-ins are found: an ordered list of folders, searched for
// NAME.mexa64 by module name.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mexhost {

inline constexpr std::string_view kPluginExtension = ".mexa64";

// A module name is an identifier: a letter, then letters, digits or '_', at
// most kLongestName characters. Nothing else can name a file, so no name
// reaches outside the path's folders. Variable names follow the same rule.
inline constexpr std::size_t kLongestName = 63;
bool is_module_name(std::string_view name);

// The folders the environment's MEXHOST_PATH names, ':'-separated, in order
// (empty ones skipped); none when it is not set.
std::vector<std::filesystem::path> environment_folders();

class PluginPath {
 public:
  PluginPath() = default;
  explicit PluginPath(std::vector<std::filesystem::path> folders) : folders_(std::move(folders)) {}

  // Folders given first are searched first.
  void append(std::filesystem::path folder) { folders_.push_back(std::move(folder)); }
  // Folders given to addpath: searched before the others (after the current one).
  void prepend(std::filesystem::path folder) { folders_.insert(folders_.begin(), std::move(folder)); }
  // Removes every entry naming folder (in any relative or absolute form); whether there was one.
  bool remove(const std::filesystem::path& folder);
  // The process's current folder at each lookup, before the folders given, so
  // that after cd a session finds what the new folder holds.
  void search_current_folder_first() { current_folder_first_ = true; }
  // The folders in the order searched, the current one as it is now, each
  // once: a folder named again (by another relative or absolute form) is
  // searched, and shown, where it came first.
  std::vector<std::filesystem::path> folders() const;

  // The first folder's NAME.mexa64 (or NAME with the extension given) that is
  // a regular file; none for an invalid name or when no folder has it.
  std::optional<std::filesystem::path> find(std::string_view name, std::string_view extension = kPluginExtension) const;
  // Offers take each file of name with one of the extensions, in the order
  // searched (the folders in order; in one folder, the extensions in the
  // order given), the first of each extension only, until take returns
  // true: one search of the path. Nothing for an invalid name.
  void search(std::string_view name, std::span<const std::string_view> extensions,
              const std::function<bool(const std::filesystem::path& file, std::size_t extension)>& take) const;
  // How many searches (find and search) this path has made, so that a check
  // can hold a call of a name to one.
  std::size_t searches() const { return searches_; }
  // The same as find in one folder.
  static std::optional<std::filesystem::path> find_in(const std::filesystem::path& folder, std::string_view name,
                                                      std::string_view extension = kPluginExtension);
  // The module names of every NAME.mexa64 (or NAME with the extension given)
  // in the folders, sorted, each once; folders that cannot be read are passed over.
  std::vector<std::string> module_names(std::string_view extension = kPluginExtension) const;

 private:
  std::vector<std::filesystem::path> folders_;
  bool current_folder_first_ = false;
  mutable std::size_t searches_ = 0;
};

}  // namespace mexhost
