/*
 * Turns a name into a file by trying an ordered list of folders. A lookup rebuilds the list
 * through folders(), which drops repeats, then search joins the checked name to each folder and
 * hands what it finds to a callback; find is a search whose callback accepts the first file.
 * Errors of the file system are taken into error codes and count as absence, so an unreadable
 * folder does not end a lookup.
 */
#include "plugin_path.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

namespace mexhost {

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool is_module_name(std::string_view name) {
  // The length is tested before name[0] is read, so an empty name is refused without touching it.
  // A dot or slash fails the loop below: "../f" and "a.b" are both refused.
  if (name.empty() || name.size() > kLongestName || !is_letter(name[0])) return false;
  for (char c : name)
    if (!is_letter(c) && !is_digit(c) && c != '_') return false;
  return true;
}

std::optional<std::filesystem::path> PluginPath::find_in(const std::filesystem::path& folder, std::string_view name,
                                                         std::string_view extension) {
  if (!is_module_name(name)) return std::nullopt;
  std::filesystem::path candidate = folder / (std::string(name) + std::string(extension));
  std::error_code error;
  if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  return std::nullopt;
}

std::vector<std::filesystem::path> environment_folders() {
  std::vector<std::filesystem::path> folders;
  if (const char* env = std::getenv("MEXHOST_PATH")) {
    std::stringstream list(env);
    std::string folder;
    // Empty pieces are skipped: "a::b" gives a and b.
    while (std::getline(list, folder, ':'))
      if (!folder.empty()) folders.emplace_back(folder);
  }
  return folders;
}

bool PluginPath::remove(const std::filesystem::path& folder) {
  // Compares by text, not by inode: "x/../lib/" becomes the absolute path of lib, its trailing
  // slash dropped, while a symbolic link and its target stay different folders.
  auto same = [](const std::filesystem::path& p) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(p, error).lexically_normal();
    if (!absolute.has_filename() && absolute.has_parent_path()) absolute = absolute.parent_path();
    return absolute;
  };
  const std::size_t before = folders_.size();
  std::erase_if(folders_, [&](const std::filesystem::path& f) { return same(f) == same(folder); });
  return folders_.size() != before;
}

std::vector<std::filesystem::path> PluginPath::folders() const {
  std::vector<std::filesystem::path> folders;
  std::vector<std::filesystem::path> seen;  // each folder's absolute form
  auto add = [&](const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::path same = std::filesystem::absolute(folder, error).lexically_normal();
    // Without an absolute form the folder is still compared, by its own normalised text.
    if (error) same = folder.lexically_normal();
    if (!same.has_filename() && same.has_parent_path()) same = same.parent_path();  // "dir/" is "dir"
    // The first mention wins and keeps its spelling, since folder is stored as given and only its
    // absolute form goes to seen.
    if (std::find(seen.begin(), seen.end(), same) != seen.end()) return;
    seen.push_back(std::move(same));
    folders.push_back(folder);
  };
  std::error_code error;
  if (current_folder_first_) {
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (!error) add(current);
  }
  for (const std::filesystem::path& folder : folders_) add(folder);
  return folders;
}

void PluginPath::search(std::string_view name, std::span<const std::string_view> extensions,
                        const std::function<bool(const std::filesystem::path&, std::size_t)>& take) const {
  // Counted before the name is checked, so a search for an invalid name counts too.
  ++searches_;
  if (!is_module_name(name)) return;
  std::vector<bool> found(extensions.size(), false);
  for (const std::filesystem::path& folder : folders())
    for (std::size_t k = 0; k < extensions.size(); ++k) {
      // With extensions x and y, a first folder holding only NAME.y and a second holding both,
      // take is offered the first folder's NAME.y and then the second's NAME.x; the second NAME.y
      // is hidden by the first.
      if (found[k]) continue;
      if (std::optional<std::filesystem::path> file = find_in(folder, name, extensions[k])) {
        found[k] = true;
        if (take(*file, k)) return;
      }
    }
}

std::optional<std::filesystem::path> PluginPath::find(std::string_view name, std::string_view extension) const {
  std::optional<std::filesystem::path> found;
  const std::string_view extensions[] = {extension};
  // Returning true ends the search at once, so later folders are not looked at.
  search(name, extensions, [&](const std::filesystem::path& file, std::size_t) {
    found = file;
    return true;
  });
  return found;
}

std::vector<std::string> PluginPath::module_names(std::string_view extension) const {
  std::set<std::string> names;
  for (const std::filesystem::path& folder : folders()) {
    std::error_code error;
    // The increment that takes an error code is used because ++ would throw; an error ends this
    // folder's listing and keeps the names already found.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      const std::filesystem::path file = it->path();
      // Only the last extension is cut: "f.mexa64" gives f, but "a.b.mexa64" leaves "a.b", which
      // is no module name.
      if (file.extension() == extension && is_module_name(file.stem().string())) names.insert(file.stem().string());
    }
  }
  return {names.begin(), names.end()};
}

}  // namespace mexhost
