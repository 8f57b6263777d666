// The language cases: every file under tests/lang/cases, found when the
// test program starts, is one test; each of its runs is one mexhost -e
// process with the fixture plug-ins on the path, for a terminal of 80
// columns, in a folder of its own (with the files the run asks for), held
// to exactly the output, errors and exit status the file writes beside its
// code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "case_file.h"
#include "plugin_call.h"
#include "program_run.h"

namespace mexhost::testing {
namespace {

const std::filesystem::path kCases = MEXHOST_CASES_DIR;

// Every case file, as its path below the cases folder, in order.
std::vector<std::string> case_files() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kCases))
    if (entry.is_regular_file() && entry.path().extension() == ".mh")
      files.push_back(entry.path().lexically_relative(kCases).string());
  std::sort(files.begin(), files.end());
  return files;
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// display/numbers.mh -> display_numbers
std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = std::filesystem::path(info.param).replace_extension().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Where in the file the first line that differs is expected: in a run of
// several checks, that names the check.
std::string first_difference(const std::string& expected, const std::string& shown, const std::vector<int>& lines,
                             const std::string& file) {
  std::size_t line = 0;
  for (std::size_t k = 0; k < expected.size() && k < shown.size() && expected[k] == shown[k]; ++k)
    if (expected[k] == '\n') ++line;
  if (lines.empty()) return "nothing is expected";
  if (line >= lines.size()) return "it differs after " + file + ":" + std::to_string(lines.back());
  return "the first line that differs is expected at " + file + ":" + std::to_string(lines[line]);
}

class LanguageCase : public ::testing::TestWithParam<std::string> {};

TEST_P(LanguageCase, RunsAsWritten) {
  const std::string& file = GetParam();
  std::vector<CaseRun> runs;
  try {
    runs = read_case_file(read_file(kCases / file), file);
  } catch (const std::exception& e) {
    FAIL() << e.what();
  }
  int index = 0;
  for (const CaseRun& run : runs) {
    SCOPED_TRACE(file + ":" + std::to_string(run.line) + ": " + run.name);
    if (run.skip_under_valgrind && under_valgrind()) continue;
    TempFolder folder("case-" + std::to_string(++index));
    for (const MadeBeforehand& made : run.made) {
      if (made.folder)
        std::filesystem::create_directories(folder.path() / made.path);
      else
        std::ofstream(folder.path() / made.path, std::ios::binary) << made.contents;
    }
    std::vector<std::string> args = run.options;
    args.insert(args.end(), {"--path", fixture_plugin_dir(), "-e", run.code});
    ProgramRun result = run_mexhost(args, "", {{"COLUMNS", "80"}}, folder.path());
    EXPECT_EQ(run.out, result.out) << "(standard output: - expected, + shown; "
                                   << first_difference(run.out, result.out, run.out_lines, file) << ")";
    EXPECT_EQ(run.err, result.err) << "(standard error: - expected, + shown; "
                                   << first_difference(run.err, result.err, run.err_lines, file) << ")";
    EXPECT_EQ(run.status, result.status) << "(exit status)";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LanguageCase, ::testing::ValuesIn(case_files()), test_name);

}  // namespace
}  // namespace mexhost::testing
