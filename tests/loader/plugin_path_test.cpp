#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plugin_path.h"

namespace mexhost {
namespace {

TEST(ModuleName, AcceptsIdentifiersOnly) {
  for (const char* good : {"a", "echotext", "Plot_2", "x123456789"}) EXPECT_TRUE(is_module_name(good)) << good;
  for (const char* bad : {"", "_a", "1a", "a.b", "a/b", "..", "a-b", "a\xc3\xa9", "a\n"})
    EXPECT_FALSE(is_module_name(bad)) << bad;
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
  EXPECT_FALSE(path.find("../first/only"));
  fs::remove_all(root);
}

}  // namespace
}  // namespace mexhost
