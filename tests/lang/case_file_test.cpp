// The notation of the language case files: what a file's lines make of its
// runs, and the mistakes in a file that are refused rather than taken as a
// run that expects less.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

#include "case_file.h"

namespace mexhost::testing {
namespace {

// Feeds small case files, held as C++ strings, to read_case_file and checks what comes back. Rows
// of ReadCase give the runs a text must yield, compared field by field; rows of BadFileCase give
// the exact message of the exception a text must raise. The builders run, with_lines and made_run
// keep the expected runs short. The lambda here names the tests of both tables, so it is generic,
// and a row's name must be unique in its table and made of letters, digits or underscores.
auto named = [](const auto& info) { return std::string(info.param.name); };

struct ReadCase {
  const char* name;
  const char* text;
  std::vector<CaseRun> runs;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the row's
// raw bytes.
std::ostream& operator<<(std::ostream& out, const ReadCase& c) { return out << c.name; }

class CaseFileReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CaseFileReads, IntoTheseRuns) {
  // The second argument is a label, and no such file is opened. It becomes the name of the single
  // run when the text has no %!run line, and it starts the complaints checked further down.
  std::vector<CaseRun> runs = read_case_file(GetParam().text, "area/file.mh");
  // Has to be an ASSERT: the loop indexes both lists by one counter, so going on after a mismatch
  // could read past the shorter one.
  ASSERT_EQ(runs.size(), GetParam().runs.size());
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const CaseRun &got = runs[k], &want = GetParam().runs[k];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.line, want.line);
    EXPECT_EQ(got.options, want.options);
    EXPECT_EQ(got.code, want.code);
    // Each %| line gives its text and a newline, so a bare %| gives an empty line.
    // %!no-final-newline takes the last newline away: '%| a' then expects just 'a'.
    EXPECT_EQ(got.out, want.out);
    // Only the one space after %!stderr is dropped; further leading spaces and trailing ones are
    // part of what is expected.
    EXPECT_EQ(got.err, want.err);
    EXPECT_EQ(got.status, want.status);
    EXPECT_EQ(got.skip_under_valgrind, want.skip_under_valgrind);
    EXPECT_EQ(got.made, want.made);
    // The cases that give the lines of what they expect.
    if (!want.out_lines.empty() || !want.err_lines.empty()) {
      // Both lists are compared as soon as one is given, so the first row, with {2, 4, 5} and {},
      // also states that no error lines exist. Rows built by run alone leave the line numbers
      // unchecked.
      EXPECT_EQ(got.out_lines, want.out_lines);
      EXPECT_EQ(got.err_lines, want.err_lines);
    }
  }
}

CaseRun run(const char* name, int line, const char* code, const char* out, const char* err = "", int status = 0,
            std::vector<std::string> options = {}, bool skip_under_valgrind = false) {
  // The files made beforehand and the line lists are not set here; made_run and with_lines fill
  // them in.
  CaseRun r;
  r.name = name;
  r.line = line;
  r.options = options;
  r.code = code;
  r.out = out;
  r.err = err;
  r.status = status;
  r.skip_under_valgrind = skip_under_valgrind;
  return r;
}

// The run with the file's line of each expected line of output and errors.
CaseRun with_lines(CaseRun r, std::vector<int> out_lines, std::vector<int> err_lines) {
  r.out_lines = out_lines;
  r.err_lines = err_lines;
  return r;
}

CaseRun made_run(std::vector<MadeBeforehand> made) {
  // Name, code and status are fixed, so a row using this must hold exactly that load statement and
  // %!status 1.
  CaseRun r = run("area/file.mh", 1, "load notes.txt", "", "", 1);
  r.made = made;
  return r;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Notation, CaseFileReads,
    ::testing::Values(
        ReadCase{"WholeFileIsOneRun", "x = 1\n%| x = 1\ny = [1 2]\n%| y =\n%|    1   2\n",
                 {with_lines(run("area/file.mh", 1, "x = 1\ny = [1 2]", "x = 1\ny =\n   1   2\n"), {2, 4, 5}, {})}},
        ReadCase{"EmptyOutputLineAndPlainComments", "% says why\ndisp(1)\n%|\n",
                 {run("area/file.mh", 1, "% says why\ndisp(1)", "\n")}},
        ReadCase{"ErrorsStatusAndOptions",
                 "%!options --strict --echo\nx = [1 2\n%!stderr Error: line 1\n%!stderr   x = [1 2 \n%!stderr\n%!status 1\n",
                 {with_lines(run("area/file.mh", 1, "x = [1 2", "", "Error: line 1\n  x = [1 2 \n\n", 1, {"--strict", "--echo"}),
                             {}, {3, 4, 5})}},
        ReadCase{"RunsSplitTheFileAndBlankEndsAreLeftOut",
                 "% Two runs.\n\n%!run first one\n\nx = 1\n%| x = 1\n\n%!run second\ny = nosuch\n%!status 1\n"
                 "%!run third\nfprintf('a')\n%| a\n%!no-final-newline\n%!not-under-valgrind it computes long double\n",
                 {run("first one", 3, "x = 1", "x = 1\n"), run("second", 8, "y = nosuch", "", "", 1),
                  run("third", 11, "fprintf('a')", "a", "", 0, {}, true)}},
        ReadCase{"NoOutputSaidExplicitly", "x = 1;\n%!no-output\n", {run("area/file.mh", 1, "x = 1;", "")}},
        ReadCase{"FilesAndFoldersMadeBeforehand",
                 "%!folder sub/deeper\n%!file notes.txt not a data file\n%!file sub/empty.txt\nload notes.txt\n%!status 1\n",
                 {made_run({{"sub/deeper", true, ""}, {"notes.txt", false, "not a data file\n"},
                            {"sub/empty.txt", false, ""}})}}),
    named);
// clang-format on

struct BadFileCase {
  const char* name;
  const char* text;
  const char* complaint;
};

std::ostream& operator<<(std::ostream& out, const BadFileCase& c) { return out << c.name; }

class CaseFileRefuses : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(CaseFileRefuses, SayingWhereAndWhy) {
  try {
    read_case_file(GetParam().text, "area/file.mh");
    ADD_FAILURE() << "read without a complaint";
  } catch (const std::runtime_error& e) {
    // The whole message is compared. A mistake within one line carries that line's number, as 2
    // for the misspelt directive, while one that shows only when the run is complete carries the
    // run's: 'x = 1' without an expectation is reported at 1.
    EXPECT_STREQ(e.what(), GetParam().complaint);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Notation, CaseFileRefuses,
    ::testing::Values(
        BadFileCase{"RunExpectingNothing", "x = 1\n",
                    "area/file.mh:1: the run 'area/file.mh' expects nothing: give its output, %!stderr, %!status or "
                    "%!no-output"},
        BadFileCase{"RunWithoutCode", "%!run a\n%| x\n%!run b\nx\n%| x\n", "area/file.mh:1: the run 'a' has no code"},
        BadFileCase{"MisspeltDirective", "x = 1\n%!stauts 1\n", "area/file.mh:2: unknown directive '%!stauts 1'"},
        BadFileCase{"OutputLineWithoutItsSpace", "x\n%|x = 1\n",
                    "area/file.mh:2: %| is followed by a space and the line it expects"},
        BadFileCase{"StatusThatIsNoNumber", "x\n%!status one\n", "area/file.mh:2: %!status needs a whole number"},
        BadFileCase{"StatusWithTrailingText", "x\n%!status 1 or 2\n", "area/file.mh:2: %!status needs a whole number"},
        BadFileCase{"CodeBeforeTheFirstRun", "x = 1\n%!run a\ny\n%| y\n", "area/file.mh:1: code before the first %!run"},
        BadFileCase{"ExpectationBeforeTheFirstRun", "%| x\n%!run a\ny\n%| y\n",
                    "area/file.mh:1: an expectation before the first %!run"},
        BadFileCase{"RunWithoutAName", "%!run\nx\n%| x\n", "area/file.mh:1: %!run needs a name"},
        BadFileCase{"NoOutputAndOutput", "x\n%| x\n%!no-output\n",
                    "area/file.mh:1: the run 'area/file.mh' says %!no-output and expects output"},
        BadFileCase{"NoFinalNewlineOfNothing", "x;\n%!status 0\n%!no-final-newline\n",
                    "area/file.mh:1: the run 'area/file.mh' says %!no-final-newline and expects no output"},
        BadFileCase{"ValgrindSkipWithoutAReason", "x\n%| x\n%!not-under-valgrind\n",
                    "area/file.mh:3: %!not-under-valgrind needs the reason"},
        BadFileCase{"FileOutsideTheRunsFolder", "%!file ../x.txt a\nx\n%| x\n",
                    "area/file.mh:1: '../x.txt' is no path below the run's folder"},
        BadFileCase{"FolderAtAnAbsolutePath", "%!folder /tmp/x\nx\n%| x\n",
                    "area/file.mh:1: '/tmp/x' is no path below the run's folder"},
        BadFileCase{"EmptyFile", "", "area/file.mh: holds no run"}),
    named);
// clang-format on

}  // namespace
}  // namespace mexhost::testing
