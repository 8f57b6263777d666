// The help texts say exactly what the programs do: each option and command
// they list is taken, the README lists the same, the examples run as printed,
// and usage errors are one line with status 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "builtins.h"
#include "mex_host.h"
#include "program_run.h"

namespace mexhost::testing {
namespace {

const std::filesystem::path kSource = MEXHOST_SOURCE_DIR;

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines after the heading up to the next empty line.
std::vector<std::string> section(const std::string& text, const std::string& heading) {
  std::vector<std::string> found;
  bool inside = false;
  for (const std::string& line : lines_of(text)) {
    if (inside && line.empty()) break;
    if (inside) found.push_back(line);
    if (line == heading) inside = true;
  }
  return found;
}

// An option line's names and value ("-h, --help", "--path DIR"): an
// indented line that starts with '-', up to the two spaces that start its
// description. (No std::regex: GCC 12 warns inside it in sanitized builds.)
std::set<std::string> option_signatures(const std::vector<std::string>& lines) {
  std::set<std::string> signatures;
  for (const std::string& line : lines) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == 0 || start == std::string::npos || line[start] != '-') continue;
    const std::size_t end = line.find("  ", start);
    signatures.insert(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
  }
  return signatures;
}

bool is_lowercase_word(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < 'a' || c > 'z') return false;
  return true;
}

// The lowercase word at the start of text, or "" when it starts with none.
std::string leading_word(const std::string& text) {
  std::size_t end = 0;
  while (end < text.size() && text[end] >= 'a' && text[end] <= 'z') ++end;
  return text.substr(0, end);
}

// Shell words of an example: spaces split, single quotes hold text as is.
std::vector<std::string> shell_words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '\'') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

// A scratch folder, removed afterwards.
struct ScratchFolder {
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mexhost-help-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

ProgramRun mexhost_help() { return run_mexhost({"--help"}); }

TEST(MexhostHelp, EveryListedOptionIsTakenAndNoOther) {
  const ProgramRun help = mexhost_help();
  ASSERT_EQ(help.status, 0);
  const std::set<std::string> options = option_signatures(section(help.out, "Options:"));
  ASSERT_FALSE(options.empty()) << help.out;
  ScratchFolder scratch;
  for (const std::string& signature : options) {
    // "-h, --help": each name; "--path DIR": the name and a folder.
    std::string names = signature;
    names.erase(std::remove(names.begin(), names.end(), ','), names.end());
    std::vector<std::string> words = shell_words(names);
    const bool takes_folder = words.back() == "DIR";
    if (takes_folder) words.pop_back();
    for (const std::string& name : words) {
      std::vector<std::string> args = {name};
      if (takes_folder) args.push_back(scratch.path.string());
      args.insert(args.end(), {"-e", "x = 1;"});
      const ProgramRun run = run_mexhost(args);
      EXPECT_EQ(run.status, 0) << name << ": " << run.err;
      EXPECT_EQ(run.err, "") << name;
    }
  }
  const ProgramRun unknown = run_mexhost({"--nosuch", "-e", "1"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "mexhost: unknown option --nosuch.\nTry 'mexhost --help'.\n");
}

TEST(MexhostHelp, ReadmeListsTheSameOptions) {
  const ProgramRun help = mexhost_help();
  const std::set<std::string> options = option_signatures(section(help.out, "Options:"));
  // The README's block of the program's command lines.
  const std::string readme = read_file(kSource / "README.md");
  const std::size_t start = readme.find("```\nmexhost  ");
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = readme.find("```", start + 3);
  const std::string block = readme.substr(start + 4, end - start - 4);
  std::vector<std::string> listed;
  for (const std::string& line : lines_of(block))
    if (line.rfind("  -", 0) == 0) listed.push_back(line.substr(0, line.find('#')));
  EXPECT_EQ(option_signatures(listed), options) << block;
}

TEST(MexhostHelp, VersionIsTheProjects) {
  const ProgramRun run = run_mexhost({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "mexhost " MEXHOST_PROJECT_VERSION "\n");
}

TEST(MexhostHelp, ExamplesRunAsPrinted) {
  const std::vector<std::string> examples = section(mexhost_help().out, "Examples:");
  ASSERT_FALSE(examples.empty());
  for (const std::string& example : examples) {
    std::vector<std::string> words = shell_words(example);
    ASSERT_EQ(words.front(), "mexhost") << example;
    words.erase(words.begin());
    ScratchFolder scratch;
    const ProgramRun run = run_mexhost(words, "", {}, scratch.path);
    EXPECT_EQ(run.status, 0) << example << "\n" << run.err;
    EXPECT_EQ(run.err, "") << example;
  }
}

// --path: a file is bad usage, stopped before anything runs; a folder that
// does not exist is warned of, and the statements run.
TEST(MexhostPath, NotAFolderIsAnErrorAndAMissingOneAWarning) {
  ScratchFolder scratch;
  const std::filesystem::path file = scratch.path / "file";
  std::ofstream(file) << "x";
  const ProgramRun on_file = run_mexhost({"--path", file.string(), "-e", "disp(1)"});
  EXPECT_EQ(on_file.status, 2);
  EXPECT_EQ(on_file.out, "");
  EXPECT_EQ(on_file.err, "mexhost: --path " + file.string() + " is not a folder.\nTry 'mexhost --help'.\n");
  const std::filesystem::path missing = scratch.path / "missing";
  const ProgramRun on_missing = run_mexhost({"--path", missing.string(), "-e", "disp(1)"});
  EXPECT_EQ(on_missing.status, 0);
  EXPECT_EQ(on_missing.out, "1\n");
  EXPECT_EQ(on_missing.err, "mexhost: warning: --path " + missing.string() + " does not exist.\n");
}

// The current folder is searched first: a plug-in there is found without
// --path and wins over one of the same name further along the path.
TEST(MexhostPath, CurrentFolderComesFirst) {
  ScratchFolder scratch;
  std::filesystem::copy_file(fixture_plugin_dir() + "/hello_c.mexa64", scratch.path / "echotext.mexa64");
  const ProgramRun run = run_mexhost({"-e", "x = echotext()"}, "", {}, scratch.path);
  EXPECT_EQ(run.out, "x = 'hello'\n") << run.err;
  EXPECT_EQ(run.status, 0);
  std::filesystem::copy_file(fixture_plugin_dir() + "/hello_c.mexa64", scratch.path / "greeting.mexa64");
  EXPECT_EQ(run_mexhost({"-e", "greeting"}, "", {}, scratch.path).out, "ans = 'hello'\n");
}

// A name called with arguments that nothing on the path answers: the error
// names the file looked for and every folder searched, in order.
TEST(MexhostPath, UnknownFunctionSaysWhereItWasSearchedFor) {
  ScratchFolder scratch;
  const ProgramRun run = run_mexhost({"--path", fixture_plugin_dir(), "-e", "colsum([1 2])"}, "", {}, scratch.path);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "Error: Unknown name 'colsum': it is neither a variable, a function, a built-in nor a plug-in on the "
            "path.\ncolsum.mexa64 or colsum.mh was searched for in " +
                std::filesystem::canonical(scratch.path).string() + ", " + fixture_plugin_dir() + ", " +
                MEXHOST_PLUGIN_DIR + ".\n");
}

// help NAME for a code file: its leading comment lines (those at the top, or
// for a function file those right after its function line), without their
// '%', then what it is and where.
TEST(CodeFileHelp, ShowsTheLeadingCommentsAndWhereTheFileIs) {
  struct Case {
    const char* text;
    const char* comments;
    const char* kind;
  };
  const Case cases[] = {
      {"function r = probe()\n% probe: gives 1\n%   r = probe()\n  r = 1;\nend\n", "probe: gives 1\n  r = probe()\n",
       "a function file"},
      {"\n% probe: before its function\nfunction r = probe()\n% not this\n  r = 1;\nend\n",
       "probe: before its function\n", "a function file"},
      {"% probe: sets a\n\n% not this\na = 1;\n", "probe: sets a\n", "a script"},
      {"a = 1;\n% not this\n", "", "a script"},
  };
  for (const Case& c : cases) {
    ScratchFolder scratch;
    std::ofstream(scratch.path / "probe.mh") << c.text;
    const ProgramRun run = run_mexhost({"-e", "help probe"}, "", {}, scratch.path);
    EXPECT_EQ(run.out, std::string(c.comments) + "probe is " + c.kind + ", found at " +
                           (std::filesystem::canonical(scratch.path) / "probe.mh").string() + "\n")
        << c.text << run.err;
  }
}

// The README's list of the language's functions names every built-in and
// every host function of their tables, as `name`, `name(...)` or `name ...`.
TEST(Readme, NamesEveryBuiltinAndHostFunction) {
  const std::string readme = read_file(kSource / "README.md");
  std::vector<std::string> names = host_function_names();
  for (std::string_view name : lang::builtin_names()) names.emplace_back(name);
  for (const std::string& name : names)
    EXPECT_TRUE(readme.find("`" + name + "`") != std::string::npos ||
                readme.find("`" + name + "(") != std::string::npos ||
                readme.find("`" + name + " ") != std::string::npos)
        << name << " is not in the README";
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The README's session at the prompt shows what mexhost --path build/plugins
// prints for its statements, run from the folder it names /home/me/mexhost.
TEST(Readme, SessionShowsWhatTheStatementsPrint) {
  const std::string readme = read_file(kSource / "README.md");
  const std::size_t start = readme.find("```\n>> ");
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = readme.find("```", start + 4);
  std::string statements, shown;
  for (const std::string& line : lines_of(readme.substr(start + 4, end - start - 4)))
    (line.rfind(">> ", 0) == 0 ? statements : shown) += (line.rfind(">> ", 0) == 0 ? line.substr(3) : line) + "\n";
  ScratchFolder scratch;
  const std::string plugins = MEXHOST_PLUGIN_DIR;
  replace_all(shown, "/home/me/mexhost/build/plugins", "\x01");  // the test's folders hold these words too
  replace_all(shown, "/home/me/mexhost", std::filesystem::canonical(scratch.path).string());
  replace_all(shown, "build/plugins", "\x01");
  replace_all(shown, "\x01", plugins);
  const ProgramRun run = run_mexhost({"--path", plugins, "-e", statements}, "", {}, scratch.path);
  EXPECT_EQ(run.out + run.err, shown);
}

// ./run: its help lists exactly the commands its dispatcher runs, the
// README's ./run commands are among them, and usage errors are one line.
ProgramRun run_script(const std::vector<std::string>& args) {
  std::vector<std::string> all = {(kSource / "run").string()};
  all.insert(all.end(), args.begin(), args.end());
  return run_program("/bin/bash", all);
}

// The commands of ./run --help: lines of two spaces and a word, then a
// space or the end.
std::set<std::string> listed_commands(const std::string& help) {
  std::set<std::string> commands;
  for (const std::string& line : lines_of(help)) {
    if (line.rfind("  ", 0) != 0) continue;
    const std::string word = leading_word(line.substr(2));
    if (!word.empty() && (line.size() == 2 + word.size() || line[2 + word.size()] == ' ')) commands.insert(word);
  }
  return commands;
}

TEST(RunScript, HelpListsExactlyTheCommandsItRuns) {
  const ProgramRun help = run_script({"--help"});
  ASSERT_EQ(help.status, 0) << help.err;
  // The dispatcher's branches: "  name)" at the outer case's indentation.
  std::set<std::string> branches;
  for (const std::string& line : lines_of(read_file(kSource / "run"))) {
    if (line.size() > 3 && line.rfind("  ", 0) == 0 && line.back() == ')' &&
        is_lowercase_word(line.substr(2, line.size() - 3)))
      branches.insert(line.substr(2, line.size() - 3));
  }
  ASSERT_FALSE(branches.empty());
  EXPECT_EQ(listed_commands(help.out), branches) << help.out;
  // Each option shown beside a command ("test --sanitize") is one the script
  // reads, outside its usage text.
  std::string script = read_file(kSource / "run");
  const std::size_t usage = script.find("<<'USAGE'"), usage_end = script.find("\nUSAGE\n");
  ASSERT_LT(usage, usage_end);
  script.erase(usage, usage_end - usage);
  for (const std::string& line : lines_of(help.out)) {
    if (line.rfind("  ", 0) != 0) continue;
    const std::string command = leading_word(line.substr(2));
    const std::string rest = line.substr(2 + command.size());
    if (command.empty() || rest.rfind(" --", 0) != 0 || !is_lowercase_word(rest.substr(3))) continue;
    EXPECT_NE(script.find(rest.substr(1)), std::string::npos) << line;
  }
}

TEST(RunScript, ReadmeNamesOnlyItsCommands) {
  const std::set<std::string> commands = listed_commands(run_script({"--help"}).out);
  const std::string readme = read_file(kSource / "README.md");
  for (std::size_t at = readme.find("./run "); at != std::string::npos; at = readme.find("./run ", at + 1)) {
    const std::string command = leading_word(readme.substr(at + 6, 40));
    if (!command.empty()) {
      EXPECT_TRUE(commands.count(command)) << "./run " << command;
    }
  }
}

TEST(RunScript, UsageErrorsAreOneLineWithStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"bogus"}, {"fuzz"}, {"fuzz", "soon"}, {"fuzz", "1", "2"}, {"demo", "now"}, {"test", "--nosuch"}};
  for (const std::vector<std::string>& args : cases) {
    const ProgramRun run = run_script(args);
    const std::string shown = args.empty() ? "(none)" : args.front() + (args.size() > 1 ? " " + args[1] : "");
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_EQ(lines_of(run.err).size(), 1u) << shown << ": " << run.err;
    EXPECT_EQ(run.err.rfind("run: ", 0), 0u) << shown << ": " << run.err;
  }
  EXPECT_EQ(run_script({"bogus"}).err, "run: unknown command 'bogus'; ./run --help lists the commands\n");
}

}  // namespace
}  // namespace mexhost::testing
