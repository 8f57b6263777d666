// The binary contract of every plug-in: it defines exactly the two entry
// points and leaves every host function for the host's libraries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Symbols {
  std::set<std::string> defined;
  std::set<std::string> undefined;
};

// Reads the dynamic symbol table with nm.
Symbols dynamic_symbols(const std::filesystem::path& file) {
  Symbols symbols;
  std::string command = "nm -D '" + file.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return symbols;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream fields(line);
    std::string first, second, third;
    fields >> first >> second >> third;
    if (third.empty()) {  // "U name" or "w name"
      if (first == "U") symbols.undefined.insert(second);
    } else if (second != "U" && second != "w" && second != "v") {
      symbols.defined.insert(third);
    }
  }
  pclose(pipe);
  return symbols;
}

class PluginBinary : public ::testing::TestWithParam<std::string> {};

TEST_P(PluginBinary, ExportsExactlyTheEntryPointsAndImportsTheHost) {
  std::filesystem::path file = std::filesystem::path(MEXHOST_PLUGIN_DIR) / (GetParam() + ".mexa64");
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  Symbols symbols = dynamic_symbols(file);
  EXPECT_EQ(symbols.defined, (std::set<std::string>{"mexFunction", "mexfilerequiredapiversion"}));
  for (const std::string& name : symbols.undefined) {
    if (name.rfind("mx", 0) == 0 || name.rfind("mex", 0) == 0) continue;
    // Beyond the host, a plug-in may need only the C and C++ runtimes.
    EXPECT_TRUE(name.find("@GLIBC") != std::string::npos || name.find("@CXXABI") != std::string::npos ||
                name.find("@GLIBCXX") != std::string::npos || name.find("@GCC") != std::string::npos)
        << GetParam() << " imports " << name;
  }
  // Every plug-in reads its arguments through libmx, so it imports some of its functions.
  EXPECT_TRUE(std::any_of(symbols.undefined.begin(), symbols.undefined.end(),
                          [](const std::string& name) { return name.rfind("mx", 0) == 0; }))
      << "host functions must stay undefined";
}

std::vector<std::string> checked_plugins() {
  std::vector<std::string> names;
  std::istringstream list(CHECKED_PLUGINS);
  for (std::string name; std::getline(list, name, ',');) names.push_back(name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Plugins, PluginBinary, ::testing::ValuesIn(checked_plugins()),
                         [](const auto& info) { return info.param; });

}  // namespace
