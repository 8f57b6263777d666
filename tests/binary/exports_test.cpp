// The binary contract of every plug-in: it defines exactly the two entry
// points, leaves every host function for the host's libraries and needs
// nothing newer than the oldest runtime it ships for. And the host libraries'
// own boundary: they export exactly the plug-in interface and the host API
// pinned in libmx.exports and libmex.exports, the same interface that the
// link-time stubs of a modules-only build export.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Symbols {
  std::set<std::string> defined;
  std::set<std::string> undefined;
};

// The lines a tool prints about the file.
std::vector<std::string> output_lines(const std::string& tool, const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::string command = tool + " '" + file.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return lines;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) lines.emplace_back(line);
  pclose(pipe);
  return lines;
}

// Reads the dynamic symbol table with nm.
Symbols dynamic_symbols(const std::filesystem::path& file) {
  Symbols symbols;
  for (const std::string& line : output_lines("nm -D", file)) {
    std::istringstream fields(line);
    std::string first, second, third;
    fields >> first >> second >> third;
    if (third.empty()) {  // "U name" or "w name"
      if (first == "U") symbols.undefined.insert(second);
    } else if (second != "U" && second != "w" && second != "v") {
      symbols.defined.insert(third);
    }
  }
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
  EXPECT_TRUE(std::any_of(symbols.undefined.begin(), symbols.undefined.end(), [](const std::string& name) {
    return name.rfind("mx", 0) == 0;
  })) << "host functions must stay undefined";
}

TEST_P(PluginBinary, NamesTheHostLibrariesByNameAndNoFolder) {
  std::filesystem::path file = std::filesystem::path(MEXHOST_PLUGIN_DIR) / (GetParam() + ".mexa64");
  bool needs_libmx = false;
  for (const std::string& line : output_lines("readelf -d", file)) {
    EXPECT_EQ(line.find("RPATH"), std::string::npos) << line;
    EXPECT_EQ(line.find("RUNPATH"), std::string::npos) << line;
    if (line.find("(NEEDED)") != std::string::npos && line.find("[libmx.so]") != std::string::npos) needs_libmx = true;
  }
  EXPECT_TRUE(needs_libmx) << GetParam() << " does not name libmx.so";
}

// The libraries a shipped plug-in may need: the host's two and the C and C++ runtime.
const std::set<std::string> kAllowedLibraries = {"libmx.so",  "libmex.so",      "libc.so.6",
                                                 "libm.so.6", "libstdc++.so.6", "libgcc_s.so.1"};

TEST_P(PluginBinary, NeedsOnlyTheHostLibrariesAndTheRuntime) {
  std::filesystem::path file = std::filesystem::path(MEXHOST_PLUGIN_DIR) / (GetParam() + ".mexa64");
  for (const std::string& line : output_lines("readelf -d", file)) {
    if (line.find("(NEEDED)") == std::string::npos) continue;
    const std::size_t open = line.find('['), close = line.find(']');
    ASSERT_TRUE(open != std::string::npos && close > open) << line;
    const std::string library = line.substr(open + 1, close - open - 1);
    EXPECT_TRUE(kAllowedLibraries.contains(library)) << GetParam() << " needs " << library;
  }
}

// The newest symbol version of each runtime library that the oldest supported
// systems have: glibc 2.17, and the C++ runtime and unwinder of GCC 4.8.
const std::map<std::string, std::vector<int>> kNewestVersions = {
    {"GLIBC", {2, 17}}, {"GLIBCXX", {3, 4, 19}}, {"CXXABI", {1, 3, 7}}, {"GCC", {4, 8, 0}}};

std::vector<int> version_numbers(const std::string& text) {
  std::vector<int> numbers;
  std::istringstream parts(text);
  for (std::string part; std::getline(parts, part, '.');) numbers.push_back(std::stoi(part));
  return numbers;
}

TEST_P(PluginBinary, NeedsNoSymbolVersionNewerThanTheOldestSupportedRuntime) {
  std::filesystem::path file = std::filesystem::path(MEXHOST_PLUGIN_DIR) / (GetParam() + ".mexa64");
  const std::vector<std::string> lines = output_lines("readelf -V", file);
  ASSERT_FALSE(lines.empty()) << "readelf read nothing from " << file;
  for (const std::string& line : lines) {
    // A needed version reads "Name: GLIBC_2.14  Flags: none  Version: 3".
    const std::size_t at = line.find("Name: ");
    if (at == std::string::npos) continue;
    std::istringstream fields(line.substr(at + 6));
    std::string name;
    fields >> name;
    const std::size_t separator = name.find('_');
    const std::string family = name.substr(0, separator);
    const std::string version = separator == std::string::npos ? "" : name.substr(separator + 1);
    auto newest = kNewestVersions.find(family);
    if (newest == kNewestVersions.end() || version.empty() || !std::isdigit(static_cast<unsigned char>(version[0]))) {
      ADD_FAILURE() << GetParam() << " needs a version of an unknown kind: " << name;
    } else {
      EXPECT_LE(version_numbers(version), newest->second) << GetParam() << " needs " << name;
    }
  }
}

std::vector<std::string> checked_plugins() {
  std::vector<std::string> names;
  std::istringstream list(CHECKED_PLUGINS);
  for (std::string name; std::getline(list, name, ',');) names.push_back(name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Plugins, PluginBinary, ::testing::ValuesIn(checked_plugins()),
                         [](const auto& info) { return info.param; });

// The names a library exports, demangled, without parameter lists or ABI tags.
std::set<std::string> exported_names(const std::filesystem::path& file) {
  std::set<std::string> names;
  for (std::string line : output_lines("nm -DC --defined-only", file)) {
    line = line.substr(line.find(' ', line.find(' ') + 1) + 1);  // past the address and the kind
    line = line.substr(0, line.find_first_of("(\n"));
    for (std::size_t tag; (tag = line.find("[abi:cxx11]")) != std::string::npos;) line.erase(tag, 11);
    names.insert(line);
  }
  return names;
}

std::set<std::string> pinned_names(const std::filesystem::path& file) {
  std::set<std::string> names;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') names.insert(line);
  return names;
}

std::string difference(const std::set<std::string>& a, const std::set<std::string>& b) {
  std::string text;
  for (const std::string& name : a)
    if (!b.contains(name)) text += "  " + name + "\n";
  return text;
}

class HostLibraryBinary : public ::testing::TestWithParam<std::string> {};

TEST_P(HostLibraryBinary, ExportsExactlyThePluginInterfaceAndTheHostApi) {
  const std::string library = "lib" + GetParam();
  std::filesystem::path file = std::filesystem::path(MEXHOST_LIBRARY_DIR) / (library + ".so");
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  std::set<std::string> pinned = pinned_names(std::filesystem::path(MEXHOST_EXPORT_LISTS) / (library + ".exports"));
  ASSERT_FALSE(pinned.empty());
  std::set<std::string> exported = exported_names(file);
  EXPECT_EQ(exported, pinned) << library << " exports, beyond its list:\n"
                              << difference(exported, pinned) << "and lacks:\n"
                              << difference(pinned, exported);
}

// The stubs a modules-only build links plug-ins against are generated from the
// headers; they must export the plug-in interface exactly as the host does.
TEST_P(HostLibraryBinary, HasStubsExportingTheSamePluginInterface) {
  const std::string library = "lib" + GetParam() + ".so";
  std::set<std::string> interface, stubs;
  for (const std::string& name : exported_names(std::filesystem::path(MEXHOST_LIBRARY_DIR) / library))
    if (name.find("::") == std::string::npos) interface.insert(name);  // the C names: the plug-in interface
  std::filesystem::path stub_file = std::filesystem::path(MEXHOST_STUB_DIR) / library;
  ASSERT_TRUE(std::filesystem::exists(stub_file)) << stub_file;
  stubs = exported_names(stub_file);
  EXPECT_EQ(stubs, interface) << "the stubs export, beyond the host:\n"
                              << difference(stubs, interface) << "and lack:\n"
                              << difference(interface, stubs);
}

INSTANTIATE_TEST_SUITE_P(Host, HostLibraryBinary, ::testing::Values("mx", "mex"),
                         [](const auto& info) { return info.param; });

}  // namespace

// A plug-in built for 32-bit sizes keeps the same contract, and every sized
// function it imports is an unsuffixed one that libmx exports.
TEST(Sizes32PluginBinary, ExportsTheEntryPointsAndImportsTheUnsuffixedFunctionsOfLibmx) {
  const std::filesystem::path file = SIZES32_PLUGIN;
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  Symbols symbols = dynamic_symbols(file);
  EXPECT_EQ(symbols.defined, (std::set<std::string>{"mexFunction", "mexfilerequiredapiversion"}));
  const std::set<std::string> libmx = exported_names(std::filesystem::path(MEXHOST_LIBRARY_DIR) / "libmx.so");
  std::set<std::string> imported;
  for (const std::string& name : symbols.undefined) {
    if (name.rfind("mx", 0) != 0) continue;
    imported.insert(name);
    EXPECT_EQ(name.find("_730"), std::string::npos) << "imports the 64-bit form " << name;
    EXPECT_TRUE(libmx.contains(name)) << "imports " << name << ", which libmx does not export";
  }
  for (const char* sized : {"mxGetDimensions", "mxGetIr", "mxGetJc", "mxCreateNumericArray", "mxSetIr"})
    EXPECT_TRUE(imported.contains(sized)) << sized;
}
