// The mexhost program run as a person runs it: statements in, the display,
// the errors and the exit status out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include "plugin_call.h"
#include "program_run.h"
#include "statement_case.h"

namespace mexhost::testing {
namespace {

class Statements : public ::testing::TestWithParam<Case> {};

TEST_P(Statements, ShowExactlyThis) { expect_shows_exactly(GetParam()); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Literals, Statements,
    ::testing::Values(
        Case{"Integer", "x = 42", "x = 42\n"},
        Case{"Fraction", "x = -2.5", "x = -2.5000\n"},
        Case{"Exponent", "x = 1.5e3", "x = 1500\n"},
        Case{"BeyondDoubleRange", "1e400, 1e-400", "ans = Inf\nans = 0\n"},
        Case{"ImaginaryPart", "z = 3+4i, w = 2j", "z = 3.0000 + 4.0000i\nw = 0.0000 + 2.0000i\n"},
        Case{"ColumnsBySpacesAndCommas", "[1 2,3]", "ans =\n   1   2   3\n"},
        Case{"RowsBySemicolonsAndLineBreaks", "[1 2; 3 4\n5 6]", "ans =\n   1   2\n   3   4\n   5   6\n"},
        Case{"SignStartsAColumnOnlyAfterASpace", "[1 -2 3 - 1]", "ans =\n    1   -2    2\n"},
        Case{"MatricesJoin", "a = [1 2; 3 4]; [a, [5; 6]; 7 8 9]", "ans =\n   1   2   5\n   3   4   6\n   7   8   9\n"},
        Case{"EmptyPiecesAreSkipped", "[[], 1, zeros(1, 0), 2]", "ans =\n   1   2\n"},
        Case{"EmptyBrackets", "x = []", "x = []\n"},
        Case{"TextWithQuote", "s = 'it''s'", "s = 'it's'\n"},
        Case{"TextRowsJoin", "['ab', 'cd'; 'efgh']", "ans =\n    'abcd'\n    'efgh'\n"},
        Case{"NumberJoinsTextAsCode", "['a', 66]", "ans = 'aB'\n"},
        Case{"IntegerClassWins", "x = [int8(5), 2.7], class(x)", "x =\n  1x2 int8 row vector\n   5   3\nans = 'int8'\n"},
        Case{"LogicalStaysLogicalOnlyAlone", "class([true, false]), class([true, 1])",
             "ans = 'logical'\nans = 'double'\n"},
        Case{"Cell", "c = {1, 'two'; [1 2 3], {}}",
             "c =\n    {[1]}           {'two'}\n    {1x3 double}    {0x0 cell}\n"},
        Case{"CellsNest", "c = {{1}, 2}, class(c{1})", "c =\n    {1x1 cell}    {[2]}\nans = 'cell'\n"},
        Case{"CellsJoinWithBrackets", "[{1}, {'a'}]", "ans =\n    {[1]}    {'a'}\n"},
        Case{"Range", "1:4", "ans =\n   1   2   3   4\n"},
        Case{"RangeWithStep", "0:0.5:1, 5:-2:1", "ans =\n        0   0.5000   1.0000\nans =\n   5   3   1\n"},
        Case{"RangeEndsBelowStart", "r = 3:1", "r = 1x0 empty double\n"},
        Case{"RangeInsideBrackets", "[0, 1:3, 9]", "ans =\n   0   1   2   3   9\n"},
        Case{"CommentsAndContinuation", "x = [1, ... the rest\n 2] % a comment", "x =\n   1   2\n"}),
    case_name);
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Assignment, Statements,
    ::testing::Values(
        Case{"SemicolonKeepsQuiet", "x = 1; y = [1 2];", ""},
        Case{"VariableShowsByName", "x = 7; x", "x = 7\n"},
        Case{"BareValueBecomesAns", "3, 4; ans", "ans = 3\nans = 4\n"},
        Case{"MultipleResults", "[r, c] = size(zeros(2, 3, 4))", "r = 2\nc = 12\n"},
        Case{"MultipleResultsBySpaces", "[a b c] = size(ones(2, 3))", "a = 2\nb = 3\nc = 1\n"},
        Case{"TooManyResults", "[a, b] = numel(1)", "", "Error using numel\nToo many output arguments.\n", 1},
        Case{"PluginResult", "x = echotext('abc')", "x = 'abc'\n"},
        Case{"BarePluginCallShowsItsAnswer", "hello_c", "ans = 'hello'\n"},
        Case{"BarePluginCallWithoutAnswer", "echotext('hi'); ans", "hi\n",
             "Error: Unknown name 'ans': it is neither a variable, a function, a built-in nor a plug-in on the path.\n", 1},
        Case{"Clear", "x = 1; y = 2; clear x; y, x", "y = 2\n",
             "Error: Unknown name 'x': it is neither a variable, a function, a built-in nor a plug-in on the path.\n", 1},
        Case{"ClearAll", "x = 1; clear; clear('y'); x", "",
             "Error: Unknown name 'x': it is neither a variable, a function, a built-in nor a plug-in on the path.\n", 1},
        Case{"EarlierStatementsRun", "x = 1, y = nosuch, z = 3", "x = 1\n",
             "Error: Unknown name 'nosuch': it is neither a variable, a function, a built-in nor a plug-in on the path.\n", 1}),
    case_name);
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Indexing, Statements,
    ::testing::Values(
        Case{"OneElement", "x = [10 20 30 40]; x(2), x(end)", "ans = 20\nans = 40\n"},
        Case{"SeveralKeepTheRowShape", "x = [10 20 30 40]; x([1 3]), x(logical([0 1 0 1]))",
             "ans =\n   10   30\nans =\n   20   40\n"},
        Case{"RowAndColumn", "m = [1 2 3; 4 5 6]; m(2, 3), m(5), m(end, 1)", "ans = 6\nans = 3\nans = 4\n"},
        Case{"WholeColumnAndRow", "m = [1 2 3; 4 5 6]; m(:, 2), m(2, :)", "ans =\n   2\n   5\nans =\n   4   5   6\n"},
        Case{"Submatrix", "m = [1 2 3; 4 5 6]; m([2 1], [1 3])", "ans =\n   4   6\n   1   3\n"},
        Case{"AllAsColumn", "m = [1 2; 3 4]; m(:)", "ans =\n   1\n   3\n   2\n   4\n"},
        Case{"TrailingDimensionsFold", "a = reshape(1:8, 2, 2, 2); a(2, 4), a(:, :, 2)",
             "ans = 8\nans =\n   5   7\n   6   8\n"},
        Case{"CellElement", "c = {1, 'two', [3 4]}; c{2}, c{3}(2), c{end}", "ans = 'two'\nans = 4\nans =\n   3   4\n"},
        Case{"CellPart", "c = {1, 'two', [3 4]}; c(2)", "ans =\n    {'two'}\n"},
        Case{"PastTheEnd", "x = [10 20 30 40]; x(5)", "", "Error: Index exceeds the array's bounds: 5 is past 4.\n", 1},
        Case{"ZeroIndex", "x = 1; x(0)", "", "Error: Index must hold whole numbers from 1, or be logical; 0 is not one.\n", 1},
        Case{"PastARow", "m = [1 2; 3 4]; m(3, 1)", "",
             "Error: Index in position 1 exceeds the array's bounds: 3 is past 2.\n", 1},
        Case{"BraceOnSeveralGivesEach", "c = {1, 2}; c{1:2}", "ans = 1\nans = 2\n"},
        Case{"BraceOnSeveralForOneValue", "c = {1, 2}; x = c{1:2}", "",
             "Error: A cell index {} must select exactly one element; this one selects 2.\n", 1},
        Case{"BraceOnNonCell", "x = 1; x{1}", "", "Error: Only a cell can be indexed with {}.\n", 1},
        Case{"EndOutsideIndex", "zeros(end)", "", "Error: 'end' stands only in an index.\n", 1}),
    case_name);
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Builtins, Statements,
    ::testing::Values(
        Case{"Conversions", "double('AB'), char([72 105]), int8('a'), class(single(1))",
             "ans =\n   65   66\nans = 'Hi'\nans =\n  int8\n   97\nans = 'single'\n"},
        Case{"CharPadsRows", "char('a', 'bcd'), char({'xy'; 'z'})", "ans =\n    'a  '\n    'bcd'\nans =\n    'xy'\n    'z '\n"},
        Case{"ZerosAndOnesOfAClass", "zeros(1, 2, 'uint8'), class(ones(2, 'single')), ones([2 1])",
             "ans =\n  1x2 uint8 row vector\n   0   0\nans = 'single'\nans =\n   1\n   1\n"},
        Case{"Cells", "cell(1, 2)", "ans =\n    {0x0 double}    {0x0 double}\n"},
        Case{"Reshape", "reshape(1:6, [], 2)", "ans =\n   1   4\n   2   5\n   3   6\n"},
        Case{"SizeAndNumel", "size(zeros(2, 3, 4)), size(ones(2, 3), 2), size(1, 5), numel({1, 2, 3})",
             "ans =\n   2   3   4\nans = 3\nans = 1\nans = 3\n"},
        Case{"Isequal", "isequal(int8(3), 3, 'a' - 94), isequal({1, 'x'}, {1, 'x'}), isequal([1 2], [1; 2]), isequal(NaN, NaN)",
             "ans =\n  logical\n   1\nans =\n  logical\n   1\nans =\n  logical\n   0\nans =\n  logical\n   0\n"},
        Case{"RandIsSeedable",
             "rand('seed', 7); a = rand(1, 3); rand('seed', 7); b = rand(1, 3); isequal(a, b), isequal(a, rand(1, 3)), "
             "size(rand(2, 3))",
             "ans =\n  logical\n   1\nans =\n  logical\n   0\nans =\n   2   3\n"},
        Case{"Constants", "[true false], pi, i", "ans =\n  1x2 logical array\n   1   0\nans = 3.1416\nans = 0.0000 + 1.0000i\n"},
        Case{"PlusAndMinus", "[1 2] + 1, 5 - [1 2; 3 4], int8(100) + 100", "ans =\n   2   3\nans =\n   4   3\n   2   1\nans =\n  int8\n   127\n"},
        Case{"BadSize", "zeros(1.5)", "", "Error using zeros\nSizes must be whole numbers.\n", 1},
        Case{"ReshapeKeepsTheCount", "reshape(1:6, 4, 2)", "",
             "Error using reshape\nreshape cannot change the number of elements: 6 into 8.\n", 1},
        Case{"LogicalOfNaN", "logical(NaN)", "", "Error using logical\nNaN cannot become logical.\n", 1},
        Case{"NotEnoughArguments", "numel()", "", "Error using numel\nNot enough input arguments.\n", 1},
        Case{"OperatorOnCell", "1 + {}", "", "Error: Operator '+' is not defined for cell values.\n", 1},
        Case{"SizesDiffer", "[1 2] + [1 2 3]", "", "Error: Operator '+' needs arrays of the same size, or a scalar: 1x2 and 1x3.\n", 1},
        Case{"CellJoinsOnlyCells", "[1, {2}]", "", "Error: A cell can be joined only with cells.\n", 1},
        Case{"RowsDiffer", "[1 2; 3]", "", "Error: Arrays stacked on each other must have the same number of columns.\n", 1},
        Case{"CellRowsDiffer", "{1, 2; 3}", "", "Error: Every row of a cell must hold the same number of elements.\n", 1},
        Case{"PluginError", "echotext(1)", "", "Error using echotext\nString input is required!\n", 1},
        Case{"TooLargeToMake", "x = 1; y = x(ones(1, 100000), ones(1, 100000), ones(1, 100000), ones(1, 100000))",
             "", "Error: Requested array is too large.\n", 1}),
    case_name);
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    ReaderErrors, Statements,
    ::testing::Values(
        Case{"BracketNeverClosed", "x = [1 2", "",
             "Error: line 1, column 5: Unbalanced brackets: '[' is never closed.\n  x = [1 2\n      ^\n", 1},
        Case{"BracketNeverOpened", "x = 1 2]", "",
             "Error: line 1, column 8: Unbalanced brackets: ']' has no opening bracket.\n  x = 1 2]\n         ^\n", 1},
        Case{"BracketsMismatched", "x = {1, 2)", "",
             "Error: line 1, column 10: Unbalanced brackets: ')' cannot close '{' of line 1, column 5.\n"
             "  x = {1, 2)\n           ^\n", 1},
        Case{"ParenthesisOpenAtLineEnd", "f(1,\n2)", "",
             "Error: line 1, column 2: Unbalanced brackets: '(' is not closed on its line.\n  f(1,\n   ^\n", 1},
        Case{"UnterminatedText", "x = 1;\ns = 'abc", "",
             "Error: line 2, column 5: Unterminated text: the closing quote is missing.\n  s = 'abc\n      ^\n", 1},
        Case{"ExponentWithoutDigits", "n = 1e+", "", "Error: line 1, column 5: Bad number '1e+'.\n  n = 1e+\n      ^\n", 1},
        Case{"LettersAfterDigits", "n = [1 12abc]", "",
             "Error: line 1, column 8: Bad number '12abc'.\n  n = [1 12abc]\n         ^\n", 1},
        Case{"TwoPoints", "1.2.3", "", "Error: line 1, column 1: Bad number '1.2.3'.\n  1.2.3\n  ^\n", 1},
        Case{"UnknownCharacter", "x = 1 # 2", "", "Error: line 1, column 7: Unexpected character '#'.\n  x = 1 # 2\n        ^\n", 1},
        Case{"DoubleQuotes", "x = \"a\"", "",
             "Error: line 1, column 5: Text is written in single quotes: '...'.\n  x = \"a\"\n      ^\n", 1},
        Case{"MissingValue", "x = ", "", "Error: line 1, column 5: Expected a value, found the end of the text.\n  x = \n      ^\n", 1},
        Case{"TwoValues", "x = 1 2", "",
             "Error: line 1, column 7: Expected the end of the statement, found the number 2.\n  x = 1 2\n        ^\n", 1},
        Case{"NothingRunsBeforeAReaderError", "x = 1\ny = [", "",
             "Error: line 2, column 5: Unbalanced brackets: '[' is never closed.\n  y = [\n      ^\n", 1}),
    case_name);
// clang-format on

TEST(HostFunctions, AreCalledByNameWithTheirErrorsAsTheirOwn) {
  EXPECT_EQ(run_statements("n = figure, m = figure").out, "n = 1\nm = 2\n");
  ProgramRun run = run_statements("plot({1})");
  EXPECT_THAT(run.err, ::testing::StartsWith("Error using plot\n"));
  EXPECT_EQ(run.status, 1);
}

TEST(ReaderErrors, DeepNestingIsAnErrorNotACrash) {
  const std::string statement = "x = " + std::string(1000, '(') + "1" + std::string(1000, ')');
  ProgramRun run = run_statements(statement);
  EXPECT_THAT(run.err, ::testing::StartsWith("Error: line 1, column "));
  EXPECT_THAT(run.err, ::testing::HasSubstr("Expressions nest too deeply."));
  EXPECT_EQ(run.status, 1);
}

// Read from standard input: one argument of a command line holds at most 128 KiB.
TEST(Limits, LongFlatExpressionsGiveAValue) {
  std::string sum = "x = 1";
  for (int k = 1; k < 100000; ++k) sum += "+1";
  std::string chain = "c = {5}; y = c{1}";
  for (int k = 0; k < 100000; ++k) chain += "(1)";
  std::string transposes = "z = [1 2]" + std::string(100001, '\'');
  ProgramRun run = run_mexhost({}, sum + "\n" + chain + "\n" + transposes + "\n");
  EXPECT_EQ(run.out, "x = 100000\ny = 5\nz =\n   1\n   2\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST(Limits, DeeplyNestedExpressionsAreACleanError) {
  for (const std::string& statement :
       {"x = " + std::string(100000, '-') + "1", "x = " + std::string(100000, '[') + std::string(100000, ']')}) {
    ProgramRun run = run_mexhost({}, statement + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, ::testing::HasSubstr("Expressions nest too deeply."));
    EXPECT_EQ(run.status, 1);
  }
}

TEST(CommandLine, HelpSaysEveryOption) {
  ProgramRun run = run_mexhost({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* option : {"-e STATEMENTS", "FILE", "--path DIR", "MEXHOST_PATH", "--figures DIR", "--strict"})
    EXPECT_THAT(run.out, ::testing::HasSubstr(option));
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* complaint;
};

std::ostream& operator<<(std::ostream& out, const UsageCase& c) { return out << c.name; }

class BadUsage : public ::testing::TestWithParam<UsageCase> {};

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
    case_name);
// clang-format on

TEST(CommandLine, ScriptRunsToItsFirstError) {
  TempFolder folder("script");
  const std::filesystem::path script = folder.path() / "steps.mh";
  std::ofstream(script) << "% a script\nx = [1 2\n     3 4];\ny = x(2, :)\nz = nosuch(x)\nw = 5\n";
  ProgramRun run = run_mexhost({script.string()}, "", {}, folder.path());
  EXPECT_EQ(run.out, "y =\n   3   4\n");
  EXPECT_EQ(run.err,
            "Error: Unknown name 'nosuch': it is neither a variable, a function, a built-in nor a plug-in on the "
            "path.\nnosuch.mexa64 was searched for in " +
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
  EXPECT_EQ(run_mexhost({"--echo", "-e", "a = 1, b = 2"}).out, ">> a = 1, b = 2\na = 1\nb = 2\n");
}

// A script that does not read as the language: nothing runs, and the error
// says the file and line as a run-time error does.
TEST(CommandLine, ScriptSyntaxErrorNamesTheFileAndTheLine) {
  TempFolder folder("syntax");
  const std::filesystem::path script = folder.path() / "a.mh";
  std::ofstream(script) << "disp(1)\nx = [1 2\n";
  ProgramRun run = run_mexhost({script.string()});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "Error: line 2, column 5: Unbalanced brackets: '[' is never closed.\n  x = [1 2\n      ^\nError in " +
                script.string() + " (line 2)\n");
  EXPECT_EQ(run.status, 1);
}

TEST(CommandLine, ScriptMayStartWithAByteOrderMarkAndHoldZeroBytesInText) {
  TempFolder folder("bytes");
  const std::filesystem::path script = folder.path() / "bytes.mh";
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
  ProgramRun run = run_mexhost({script.string()});
  EXPECT_EQ(run.out, "ok\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST(CommandLine, StatementsComeFromStandardInputWhenItIsNoTerminalTheirErrorsNamingTheLine) {
  ProgramRun run = run_mexhost({}, "x = 2\ny = [x x]\nnosuch\n");
  EXPECT_EQ(run.out, "x = 2\ny =\n   2   2\n");
  EXPECT_EQ(run.err,
            "Error: Unknown name 'nosuch': it is neither a variable, a function, a built-in nor a plug-in on the "
            "path.\nError in standard input (line 3)\n");
  EXPECT_EQ(run.status, 1);
  ProgramRun unread = run_mexhost({}, "x = 2\ny = [x\n");
  EXPECT_EQ(unread.out, "");
  EXPECT_THAT(unread.err, ::testing::EndsWith("Error in standard input (line 2)\n"));
}

// exit and quit end the session with their status, whatever runs them and
// wherever the statements come from; the plug-ins' exit handlers still run.
TEST(Exit, EndsTheSessionWithItsStatusFromStatementsScriptsAndPipedInput) {
  ProgramRun statements = run_statements("disp(1); exit(3); disp(2)");
  EXPECT_EQ(statements.out, "1\n");
  EXPECT_EQ(statements.status, 3);
  TempFolder folder("exit");
  const std::filesystem::path script = folder.path() / "ends.mh";
  std::ofstream(script)
      << "function stop(s)\n  quit(s)\nend\ntry\n  stop(4)\ncatch\n  disp('caught')\nend\ndisp('after')\n";
  ProgramRun from_script = run_mexhost({script.string()});
  EXPECT_EQ(from_script.out, "");
  EXPECT_EQ(from_script.status, 4);
  ProgramRun piped = run_mexhost({}, "x = 1\nexit\nx = 2\n");
  EXPECT_EQ(piped.out, "x = 1\n");
  EXPECT_EQ(piped.status, 0);
  ProgramRun handlers = run_statements("interface_probe('persist'); exit(5)");
  EXPECT_EQ(handlers.out, "interface_probe: exit handler ran\n");
  EXPECT_EQ(handlers.status, 5);
}

TEST(Exit, RefusesABadStatusAndACallFromAPlugin) {
  ProgramRun bad = run_statements("exit(256)");
  EXPECT_EQ(bad.err, "Error using exit\nThe exit status must be a whole number from 0 to 255.\n");
  EXPECT_EQ(bad.status, 1);
  ProgramRun from_plugin = run_statements("interface_probe('call_exit')");
  EXPECT_EQ(from_plugin.err, "Error using interface_probe\nexit and quit cannot be called from a plug-in.\n");
  EXPECT_EQ(from_plugin.status, 1);
}

TEST(PluginPath, EnvironmentAddsFolders) {
  EXPECT_EQ(run_mexhost({"-e", "hello_c"}, "", {{"MEXHOST_PATH", "/nonexistent:" + fixture_plugin_dir()}}).out,
            "ans = 'hello'\n");
  EXPECT_EQ(run_mexhost({"-e", "hello_c"}).status, 1);
}

TEST(PluginPath, GivenFoldersComeBeforeTheBuildsOwn) {
  TempFolder folder("path");
  std::filesystem::copy_file(std::filesystem::path(fixture_plugin_dir()) / "hello_c.mexa64",
                             folder.path() / "echotext.mexa64");
  EXPECT_EQ(run_mexhost({"--path", folder.path().string(), "-e", "echotext"}).out, "ans = 'hello'\n");
  EXPECT_EQ(run_mexhost({"-e", "echotext"}).err, "Error using echotext\nWrong number of input arguments!\n");
}

TEST(StrictMode, WarnsOfWhatHostsTolerateAndReportsMisuseAsTheCallsError) {
  const std::string statements = "misbehaves('leak'), disp('after')";
  ProgramRun lenient = run_statements(statements);
  EXPECT_EQ(lenient.out, "after\n");
  EXPECT_EQ(lenient.status, 0);
  ProgramRun strict = run_statements(statements, {"--strict"});
  EXPECT_EQ(strict.out,
            "Warning: Strict check: the plug-in misbehaves left 1 scratch block (24 bytes) from mxCalloc unfreed.\n"
            "after\n");
  EXPECT_EQ(strict.err, "");
  EXPECT_EQ(strict.status, 0);
  ProgramRun strictest = run_statements(statements, {"--strict-warnings-as-errors"});
  EXPECT_EQ(strictest.out, "");
  EXPECT_EQ(strictest.err,
            "Error using misbehaves\nStrict check: the plug-in left 1 scratch block (24 bytes) from mxCalloc "
            "unfreed.\n");
  EXPECT_EQ(strictest.status, 1);
  EXPECT_THAT(run_statements("x = 1; misbehaves('change_arg', x)", {"--strict-warnings-as-errors"}).err,
              ::testing::HasSubstr("changed argument 2, which is read-only; the host put its value back."));
  EXPECT_THAT(run_statements("x = 1; misbehaves('change_arg', x)", {"--strict"}).err,
              ::testing::HasSubstr("changed argument 2, which is read-only; the host put its value back."));
}

TEST(SessionEnd, RunsEveryExitHandlerLockedOrNotAndSaysWhichFailed) {
  ProgramRun locked = run_statements("interface_probe('persist'); interface_probe('lock'); disp('last')");
  EXPECT_EQ(locked.out, "last\ninterface_probe: exit handler ran\n");
  EXPECT_EQ(locked.err, "");
  EXPECT_EQ(locked.status, 0);
  ProgramRun failing = run_statements("interface_probe('exit_fails'); disp('last')");
  EXPECT_EQ(failing.out, "last\n");
  EXPECT_EQ(failing.err, "Warning: The exit handler of plug-in \"interface_probe\" failed: Goodbye failed!\n");
  EXPECT_EQ(failing.status, 0);
}

TEST(CrashContainment, EndsTheRunWithStatus1AndTheMessage) {
  if (under_valgrind()) GTEST_SKIP() << "memcheck reports the deliberate fault as its own finding";
  for (bool strict : {false, true}) {
    ProgramRun run = run_statements("disp('before'); crashes('segv'); disp('after')",
                                    strict ? std::vector<std::string>{"--strict"} : std::vector<std::string>{});
    EXPECT_EQ(run.out, "before\n");
    EXPECT_EQ(run.err,
              "Error using crashes\nThe call of plug-in \"crashes\" was ended by a segmentation fault (SIGSEGV). What "
              "the call made is abandoned, not freed, and the host's state may be damaged: save your work and "
              "restart.\n");
    EXPECT_EQ(run.status, 1);
  }
}

TEST(Interrupt, StopsAPluginAtItsNextCallIntoTheHost) {
  ProgramRun once = run_statements("crashes('interrupt_then_print'); disp('after')");
  EXPECT_EQ(once.out, "");
  EXPECT_EQ(once.err,
            "Interrupt pending: the plug-in stops at its next call into the host; press Ctrl-C again to abandon "
            "it.\nError using crashes\nOperation interrupted\n");
  EXPECT_EQ(once.status, 1);
  ProgramRun caught = run_statements("try, crashes('interrupt_then_print'); catch, disp('caught'), end, disp('after')");
  EXPECT_EQ(caught.out, "");  // no catch takes an interrupt
  EXPECT_THAT(caught.err, ::testing::EndsWith("Error using crashes\nOperation interrupted\n"));
  EXPECT_EQ(caught.status, 1);
  ProgramRun twice = run_statements("crashes('interrupt_twice')");
  EXPECT_THAT(twice.err, ::testing::HasSubstr("Error using crashes\nThe call of plug-in \"crashes\" was ended by a "
                                              "second interrupt (SIGINT)."));
  EXPECT_EQ(twice.status, 1);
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
  EXPECT_THAT(run.out, ::testing::MatchesRegex("All [0-9]+ checks passed\\.\n"));
  EXPECT_EQ(run.status, 0);
}

}  // namespace
}  // namespace mexhost::testing
