/*
 * Exercises the plug-in search: which names may become file names, which folder wins, how repeated
 * folders merge and how a colon-separated variable is split. The folder tests build real
 * directories under the temporary folder, tagged with the process id so that parallel runs do not
 * collide, and remove them at the end. The last two tests change process-wide state, the current
 * folder and the environment, and then put it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugin_path.h"

namespace mexhost {
namespace {

TEST(ModuleName, AcceptsIdentifiersOnly) {
  for (const char* good : {"a", "echotext", "Plot_2", "x123456789"}) EXPECT_TRUE(is_module_name(good)) << good;
  // The bytes \xc3\xa9 are one accented letter in UTF-8: letters outside ASCII fail too.
  for (const char* bad : {"", "_a", "1a", "a.b", "a/b", "..", "a-b", "a\xc3\xa9", "a\n"})
    EXPECT_FALSE(is_module_name(bad)) << bad;
  // The length limit is inclusive: 63 characters pass, 64 do not.
  EXPECT_TRUE(is_module_name(std::string(63, 'a')));
  EXPECT_FALSE(is_module_name(std::string(64, 'a')));
}

TEST(PluginPath, SearchesFoldersInOrderForRegularFiles) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / ("plugin_path_test_" + std::to_string(::getpid()));
  fs::create_directories(root / "first" / "both.mexa64");  // a folder by that name does not count
  fs::create_directories(root / "second");
  std::ofstream(root / "second" / "both.mexa64") << "x";
  std::ofstream(root / "first" / "only.mexa64") << "x";

  PluginPath path({root / "first", root / "second"});
  EXPECT_EQ(path.find("both"), root / "second" / "both.mexa64");
  EXPECT_EQ(path.find("only"), root / "first" / "only.mexa64");
  EXPECT_FALSE(path.find("none"));
  // second/../first/only.mexa64 does exist, so joining and looking would find it; the name itself
  // has to be refused.
  EXPECT_FALSE(path.find("../first/only"));
  fs::remove_all(root);
}

// A folder named twice, as --path and the build's own folder may name it, is
// searched once and shown once, where it came first.
TEST(PluginPath, NamesEachFolderOnce) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("plugin_path_once_" + std::to_string(::getpid()));
  fs::create_directories(root / "plugins");
  const fs::path before = fs::current_path();
  fs::current_path(root);
  // Four spellings of one folder, then root. root/other is never created, so its ".." has to
  // resolve without it.
  PluginPath path({"plugins", root / "plugins", "./plugins/", root / "other" / ".." / "plugins", root});
  path.search_current_folder_first();
  // root moves from last place to first; "plugins" keeps the spelling it was first given.
  const std::vector<fs::path> expected = {root, "plugins"};
  EXPECT_EQ(path.folders(), expected);
  fs::current_path(before);
  fs::remove_all(root);
}

// MEXHOST_PATH's folders, in order, the empty ones between colons skipped.
TEST(PluginPath, ReadsTheEnvironmentsFolders) {
  const char* kept = std::getenv("MEXHOST_PATH");
  // Copied, since setenv may invalidate the pointer getenv gave.
  const std::string previous = kept ? kept : "";
  ::setenv("MEXHOST_PATH", "/a::b/c:", 1);
  const std::vector<std::filesystem::path> expected = {"/a", "b/c"};
  EXPECT_EQ(environment_folders(), expected);
  ::unsetenv("MEXHOST_PATH");
  EXPECT_TRUE(environment_folders().empty());
  if (kept) ::setenv("MEXHOST_PATH", previous.c_str(), 1);
}

}  // namespace
}  // namespace mexhost
