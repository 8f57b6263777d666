// The mexhost program's command line: its options, scripts, standard input,
// the plug-in path, figures written out and the demo. What statements show
// is in the language cases (tests/lang/cases).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace mexhost::testing {
namespace {

// Two scripts that run each other until the stack gives out: the error
// shows the five innermost and five outermost places and counts the others,
// however deep the recursion went.
TEST(CodeFiles, RunawayRecursionShowsBothEndsOfTheTrace) {
  TempFolder folder("recursion");
  // The stream is a temporary that closes at the end of its statement, so the text is on disk
  // before mexhost starts. The scripts below are written the same way.
  std::ofstream(folder.path() / "ping.mh") << "pong\n";
  std::ofstream(folder.path() / "pong.mh") << "ping\n";
  // The folder is passed as the working directory, which is searched for code files, so ping and
  // pong find each other without --path.
  const ProgramRun run = run_mexhost({"-e", "ping"}, "", {}, folder.path());
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> lines;
  std::istringstream err(run.err);
  for (std::string line; std::getline(err, line);) lines.push_back(line);
  // Twelve is the error line, five innermost places, one line counting the rest, and five
  // outermost places: 1 + 5 + 1 + 5. The ASSERT stops the test here on any other count, because
  // the fixed indexes below would read past the end of a shorter list.
  ASSERT_EQ(lines.size(), 12u) << run.err;
  EXPECT_EQ(lines[0], "Error: Expressions or calls nest too deeply.");
  // The count is matched as a number of any size because the depth reached depends on the stack.
  EXPECT_THAT(lines[6], ::testing::MatchesRegex("\\([0-9]+ more places\\)"));
  // The innermost place is the file that failed; the outermost, the one called first.
  EXPECT_EQ(lines[11], "Error in ping.mh (line 1)");
  // Index 0 is the message and 6 the count, so both are left out. Either name is accepted because
  // the two files alternate, and which one is innermost depends on the depth reached.
  for (std::size_t k : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 10u, 11u})
    EXPECT_THAT(lines[k], ::testing::MatchesRegex("Error in p[io]ng\\.mh \\(line 1\\)"));
}

// This looks only for the names in the text; it does not run the options.
TEST(CommandLine, HelpSaysEveryOption) {
  ProgramRun run = run_mexhost({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* option : {"-e STATEMENTS", "FILE", "--path DIR", "MEXHOST_PATH", "--figures DIR", "--strict"})
    EXPECT_THAT(run.out, ::testing::HasSubstr(option));
}

// One wrong command line. The name becomes the test's suffix, so it must be unique and made of
// characters a test name allows; the complaint is a part of the error text, not the whole of it.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* complaint;
};

// GoogleTest uses this to print the parameter in its messages, which would otherwise be the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const UsageCase& c) { return out << c.name; }

class BadUsage : public ::testing::TestWithParam<UsageCase> {};

// Empty output matters as much as the status: in MissingPath, for example, "-e 1" is complete
// before the faulty --path, and its value must not be shown.
TEST_P(BadUsage, ExitsWithTwo) {
  ProgramRun run = run_mexhost(GetParam().args);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, ::testing::HasSubstr(GetParam().complaint));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    CommandLine, BadUsage,
    ::testing::Values(UsageCase{"UnknownOption", {"--bogus"}, "unknown option --bogus"},
                      UsageCase{"MissingValue", {"-e"}, "-e needs a value"},
                      UsageCase{"MissingPath", {"-e", "1", "--path"}, "--path needs a value"},
                      UsageCase{"TwoStatementLists", {"-e", "1", "-e", "2"}, "-e can be given once"},
                      UsageCase{"StatementsAndScript", {"-e", "1", "script.mh"}, "not both"},
                      UsageCase{"MissingScript", {"/nonexistent/script.mh"}, "cannot read /nonexistent/script.mh"},
                      UsageCase{"ScriptIsAFolder", {"/"}, "/ is a folder, not a script."},
                      // Opens, but reading at its start fails, for root too.
                      UsageCase{"ScriptCannotBeRead", {"/proc/self/mem"}, "cannot read /proc/self/mem"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(CommandLine, ScriptRunsToItsFirstError) {
  TempFolder folder("script");
  const std::filesystem::path script = folder.path() / "steps.mh";
  std::ofstream(script) << "% a script\nx = [1 2\n     3 4];\ny = x(2, :)\nz = nosuch(x)\nw = 5\n";
  ProgramRun run = run_mexhost({script.string()}, "", {}, folder.path());
  EXPECT_EQ(run.out, "y =\n   3   4\n");
  // The folders appear in search order, the working directory before the build's own plug-ins. The
  // working directory is expected in canonical form, since the temporary path may hold symbolic
  // links, while the script is named just as it was given.
  EXPECT_EQ(run.err,
            "Error: Unknown name 'nosuch': it is neither a variable, a function, a built-in nor a plug-in on the "
            "path.\nnosuch.mexa64 or nosuch.mh was searched for in " +
                std::filesystem::canonical(folder.path()).string() + ", " MEXHOST_PLUGIN_DIR ".\nError in " +
                script.string() + " (line 5)\n");
  EXPECT_EQ(run.status, 1);
}

TEST(CommandLine, ScriptErrorNamesTheFileAndTheLineInsideBlocksAndFunctions) {
  TempFolder folder("lines");
  const std::filesystem::path script = folder.path() / "tests.mh";
  std::ofstream(script) << "x = 1;\nfor k = 1:2\n  if k == 2\n    check(k)\n  end\nend\n"
                           "function check(v)\n  assert(v < 2, 'v is %d', v);\nend\n";
  ProgramRun run = run_mexhost({script.string()});
  EXPECT_EQ(run.err, "Error using check\nv is 2\nError in " + script.string() + " (line 8)\n");
  EXPECT_EQ(run.status, 1);
}

// A function run by feval, cellfun or a plug-in's callback fails on its own
// line, which the error names, whoever is said to be failing.
TEST(CommandLine, ScriptErrorInAFunctionCalledByNameOrBackNamesItsLine) {
  TempFolder folder("called");
  const std::filesystem::path script = folder.path() / "called.mh";
  // Three ways to reach g without a direct call: by a built-in with one call, by a built-in that
  // goes through a cell, and from inside a plug-in, which is why the fixture folder is on the path
  // below.
  for (const char* call : {"feval(@g, 1)", "cellfun(@g, {1})", "callbacks('trapezoid', @g, 0, 1, 1)"}) {
    std::ofstream(script) << "function y = g(x)\n  y = [1 2] * [x 2 3];\nend\nz = 1;\n" << call << "\n";
    ProgramRun run = run_mexhost({"--path", fixture_plugin_dir(), script.string()});
    // Only the end of the message is compared, because its start may name a different caller in
    // each round.
    EXPECT_THAT(run.err, ::testing::EndsWith("1x2 and 1x3.\nError in " + script.string() + " (line 2)\n")) << call;
    EXPECT_EQ(run.status, 1) << call;
  }
}

// --echo: each top-level statement after ">> " before its output, its
// continuation lines and a block's body with it, the comments before it as
// they are; a second statement on a line shown already, and function
// definitions, are not shown again.
TEST(CommandLine, EchoShowsEachStatementAndTheCommentsBeforeIt) {
  TempFolder folder("echo");
  const std::filesystem::path script = folder.path() / "echo.mh";
  std::ofstream(script) << "% first\nx = [1 2 ...\n  3]; y = 2\n\n% a loop\nfor k = 1:2\n  % inside\n  disp(k)\nend\n"
                           "% then\nz = twice(3)\n% before f\nfunction r = twice(v)\n  r = 2 * v;\nend\n% end\n";
  ProgramRun run = run_mexhost({"--echo", script.string()});
  EXPECT_EQ(run.out,
            "% first\n>> x = [1 2 ...\n>>   3]; y = 2\ny = 2\n\n% a loop\n>> for k = 1:2\n>>   % inside\n>>   disp(k)\n"
            ">> end\n1\n2\n% then\n>> z = twice(3)\nz = 6\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  // Statements given with -e are echoed too, and a line holding two of them is shown once, before
  // both outputs.
  EXPECT_EQ(run_mexhost({"--echo", "-e", "a = 1, b = 2"}).out, ">> a = 1, b = 2\na = 1\nb = 2\n");
}

// A script that does not read as the language: nothing runs, and the error
// says the file and line as a run-time error does.
TEST(CommandLine, ScriptSyntaxErrorNamesTheFileAndTheLine) {
  TempFolder folder("syntax");
  const std::filesystem::path script = folder.path() / "a.mh";
  // The first line is valid and would print 1, so empty output shows that the whole script is read
  // before any of it runs.
  std::ofstream(script) << "disp(1)\nx = [1 2\n";
  ProgramRun run = run_mexhost({script.string()});
  EXPECT_EQ(run.out, "");
  // The column counts from 1: in "x = [1 2" the bracket is the fifth character. The caret has six
  // spaces before it, two for the indent of the quoted line and four for the characters ahead of
  // the bracket.
  EXPECT_EQ(run.err,
            "Error: line 2, column 5: Unbalanced brackets: '[' is never closed.\n  x = [1 2\n      ^\nError in " +
                script.string() + " (line 2)\n");
  EXPECT_EQ(run.status, 1);
}

TEST(CommandLine, ScriptMayStartWithAByteOrderMarkAndHoldZeroBytesInText) {
  TempFolder folder("bytes");
  const std::filesystem::path script = folder.path() / "bytes.mh";
  // The length is given because a plain C string would end at the zero byte. It counts 3 bytes of
  // mark, 11 for the first line with its newline and 10 for the second, 24 in all; change it with
  // the text. Binary mode keeps the bytes as they are.
  std::ofstream(script, std::ios::binary) << std::string("\xEF\xBB\xBFs = 'a\0b';\ndouble(s)\n", 24);
  ProgramRun run = run_mexhost({script.string()});
  EXPECT_EQ(run.out, "ans =\n   97    0   98\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST(CommandLine, ScriptThatSucceedsExitsWithZero) {
  TempFolder folder("good");
  const std::filesystem::path script = folder.path() / "good.mh";
  std::ofstream(script) << "s = echotext('ok');\ndisp(s)\n";
  // No --path is given, so echotext has to come from the build's own plug-in folder.
  ProgramRun run = run_mexhost({script.string()});
  EXPECT_EQ(run.out, "ok\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST(CommandLine, StatementsComeFromStandardInputWhenItIsNoTerminalTheirErrorsNamingTheLine) {
  ProgramRun run = run_mexhost({}, "x = 2\ny = [x x]\nnosuch\n");
  EXPECT_EQ(run.out, "x = 2\ny =\n   2   2\n");
  // A bare name gets no list of searched folders, unlike the call nosuch(x) in the script test
  // above.
  EXPECT_EQ(run.err,
            "Error: Unknown name 'nosuch': it is neither a variable, a function, a built-in nor a plug-in on the "
            "path.\nError in standard input (line 3)\n");
  EXPECT_EQ(run.status, 1);
  ProgramRun unread = run_mexhost({}, "x = 2\ny = [x\n");
  EXPECT_EQ(unread.out, "");
  EXPECT_THAT(unread.err, ::testing::EndsWith("Error in standard input (line 2)\n"));
}

// exit and quit end a script and piped input with their status too, whatever
// runs them (tests/lang/cases/session/exit.mh holds the statements' part).
TEST(Exit, EndsScriptsAndPipedInputWithItsStatus) {
  TempFolder folder("exit");
  const std::filesystem::path script = folder.path() / "ends.mh";
  // quit is called two levels down, in a function inside a try. Neither 'caught' nor 'after' may
  // appear: the exit is not an error that catch can take, and it ends the whole script rather than
  // just the function.
  std::ofstream(script)
      << "function stop(s)\n  quit(s)\nend\ntry\n  stop(4)\ncatch\n  disp('caught')\nend\ndisp('after')\n";
  ProgramRun from_script = run_mexhost({script.string()});
  EXPECT_EQ(from_script.out, "");
  EXPECT_EQ(from_script.status, 4);
  // Without an argument the status is 0, and what was printed before exit still comes out.
  ProgramRun piped = run_mexhost({}, "x = 1\nexit\nx = 2\n");
  EXPECT_EQ(piped.out, "x = 1\n");
  EXPECT_EQ(piped.status, 0);
}

TEST(PluginPath, EnvironmentAddsFolders) {
  // The variable holds folders separated by colons, and one that does not exist does not stop the
  // search from reaching the next.
  EXPECT_EQ(run_mexhost({"-e", "hello_c"}, "", {{"MEXHOST_PATH", "/nonexistent:" + fixture_plugin_dir()}}).out,
            "ans = 'hello'\n");
  // The control: without the variable hello_c is not found, so the result above did come from the
  // added folder.
  EXPECT_EQ(run_mexhost({"-e", "hello_c"}).status, 1);
}

TEST(PluginPath, GivenFoldersComeBeforeTheBuildsOwn) {
  TempFolder folder("path");
  // The copy answers to its file name, so calling echotext runs hello_c's code, and the text
  // 'hello' tells which of the two plug-ins was chosen.
  std::filesystem::copy_file(std::filesystem::path(fixture_plugin_dir()) / "hello_c.mexa64",
                             folder.path() / "echotext.mexa64");
  EXPECT_EQ(run_mexhost({"--path", folder.path().string(), "-e", "echotext"}).out, "ans = 'hello'\n");
  // Without --path the build's own echotext runs and rejects a call with no arguments, which shows
  // that the name exists in both places.
  EXPECT_EQ(run_mexhost({"-e", "echotext"}).err, "Error using echotext\nWrong number of input arguments!\n");
}

TEST(Figures, AreWrittenAtTheEndAndOnRequest) {
  TempFolder folder("figures");
  const std::filesystem::path at_end = folder.path() / "end", asked = folder.path() / "asked";
  ProgramRun run = run_mexhost(
      {"--figures", at_end.string(), "-e", "trigcurves; figure; widecurves; exportfigures('" + asked.string() + "')"});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  for (const auto& dir : {at_end, asked})
    for (const char* file : {"figure1.png", "figure1.svg", "figure2.png", "figure2.svg"})
      EXPECT_TRUE(std::filesystem::is_regular_file(dir / file)) << (dir / file);
}

TEST(Demo, CallsEveryModuleAndDrawsBothFigures) {
  TempFolder folder("demo");
  ProgramRun run = run_mexhost({"--figures", folder.path().string(), MEXHOST_DEMO_SCRIPT});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  for (const char* shown : {"greeting = 'Hello from a plug-in'\n", "acbd\n", "abc\ndef\n",
                            "C =\n   22   28\n   49   64\n", "flipped =\n", "flippedpages(:,:,2) =\n", "lines =\n"})
    EXPECT_THAT(run.out, ::testing::HasSubstr(shown));
  for (const char* file : {"figure1.png", "figure2.svg"})
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / file)) << file;
}

// As ./run demo runs it: each call shown, after the comment saying what it shows.
TEST(Demo, SaysWhatEachCallShowsBeforeItsOutput) {
  TempFolder folder("demo_echo");
  ProgramRun run = run_mexhost({"--echo", "--figures", folder.path().string(), MEXHOST_DEMO_SCRIPT});
  EXPECT_EQ(run.status, 0);
  // Each text runs across the joins between comment, echoed call and first output line, so it
  // holds their order and that nothing comes between them. A line such as A = ...; ends in a
  // semicolon and has no output to match.
  for (const char* shown :
       {"in column order (a, c, b, d).\n>> echotext(['ab'; 'cd'])\nacbd\n",
        "one row a line.\n>> charrows(block)\nabc\ndef\n", "2x3 times 3x2.\n>> A = [1 2 3; 4 5 6];\n",
        ">> C = matmul(A, B)\nC =\n", ">> flipped = gridflip(grid)\nflipped =\n",
        ">> flippedpages = pageflip(pages)\nflippedpages(:,:,1) =\n", ">> lines = trigcurves()\nlines =\n",
        "(see the figures).\n>> figure;\n>> widecurves\n"})
    EXPECT_THAT(run.out, ::testing::HasSubstr(shown));
}

TEST(Demo, ChecksEveryModuleAgainstTheLanguageUnderStrictMode) {
  ProgramRun run = run_mexhost({"--strict", MEXHOST_CHECKS_SCRIPT});
  EXPECT_EQ(run.err, "");
  // The pattern must match the whole output, so any extra line fails the test, while the number is
  // left open so that checks can be added to the script.
  EXPECT_THAT(run.out, ::testing::MatchesRegex("All [0-9]+ checks passed\\.\n"));
  EXPECT_EQ(run.status, 0);
}

}  // namespace
}  // namespace mexhost::testing
