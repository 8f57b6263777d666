/*
 * Turns the text of a case file into a list of runs, each with its code, its expected output and
 * exit status, and its setup. One pass over the lines looks for a run header, then a second feeds
 * each line with its number to a reader that keeps one run open at a time. A new header or the end
 * of the text closes the open run, which is where its completeness is checked. The first breach of
 * the notation throws, so a caller gets all the runs or none.
 */
#include "case_file.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace mexhost::testing {

namespace {

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// What follows a directive's word: nothing, or one space and the rest as it is.
// Returns false when the word runs on into other characters.
bool argument_of(std::string_view line, std::string_view word, std::string& argument) {
  if (!starts_with(line, word)) return false;
  std::string_view rest = line.substr(word.size());
  // Tells "%!file a" from "%!filex". Only one space is dropped, so "%|  x" yields " x" and a bare
  // "%|" yields an empty argument, which expects an empty line.
  if (!rest.empty() && rest[0] != ' ') return false;
  argument = std::string(rest.empty() ? rest : rest.substr(1));
  return true;
}

// A run being read: its code lines and whether it said what it expects.
struct OpenRun {
  CaseRun run;
  std::vector<std::string> code_lines;
  bool expects = false;     // a %|, %!stderr, %!status or %!no-output line was seen
  bool no_output = false;   // %!no-output
  bool open_ended = false;  // %!no-final-newline
};

class Reader {
 public:
  explicit Reader(const std::string& file) : file_(file) {}

  void line(int number, const std::string& text) {
    number_ = number;
    std::string argument;
    if (starts_with(text, "%!run")) {
      if (!argument_of(text, "%!run", argument) || blank(argument)) fail("%!run needs a name");
      // The previous run must be closed before open_ is overwritten, or its lines would be lost.
      finish();
      OpenRun next;
      next.run.name = argument;
      next.run.line = number;
      open_ = next;
      started_ = true;
      return;
    }
    if (!started_) {
      // Without any %!run the whole text is one run named after the file, begun by its first line.
      // Otherwise only blank lines and % comments may precede the first header.
      if (!has_runs_) {
        open_.run.name = file_;
        started_ = true;
      } else if (starts_with(text, "%|") || starts_with(text, "%!")) {
        fail("an expectation before the first %!run");
      } else if (!blank(text) && !starts_with(text, "%")) {
        fail("code before the first %!run");
      } else {
        return;
      }
    }
    if (starts_with(text, "%|")) {
      if (!argument_of(text, "%|", argument)) fail("%| is followed by a space and the line it expects");
      open_.run.out += argument + "\n";
      open_.run.out_lines.push_back(number_);
      open_.expects = true;
    } else if (starts_with(text, "%!")) {
      directive(text);
    } else {
      // Blank lines and plain % comments inside a run stay in its code.
      open_.code_lines.push_back(text);
    }
  }

  // Whether the file splits into runs; lines before the first are then its description.
  void set_has_runs(bool has_runs) { has_runs_ = has_runs; }

  std::vector<CaseRun> runs() {
    finish();
    if (runs_.empty()) throw std::runtime_error(file_ + ": holds no run");
    return runs_;
  }

 private:
  void directive(const std::string& text) {
    std::string argument;
    if (argument_of(text, "%!stderr", argument)) {
      open_.run.err += argument + "\n";
      open_.run.err_lines.push_back(number_);
      open_.expects = true;
    } else if (argument_of(text, "%!status", argument)) {
      std::size_t used = 0;
      // std::stoi stops at the first character it can't use, so "3x" gives 3 with used = 1, and
      // comparing with the length 2 rejects it. A throw leaves used at 0, which is rejected too.
      try {
        open_.run.status = std::stoi(argument, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used == 0 || used != argument.size()) fail("%!status needs a whole number");
      open_.expects = true;
    } else if (argument_of(text, "%!options", argument)) {
      std::istringstream words(argument);
      for (std::string word; words >> word;) open_.run.options.push_back(word);
    } else if (argument_of(text, "%!folder", argument)) {
      open_.run.made.push_back({relative_path(argument), true, ""});
    } else if (argument_of(text, "%!file", argument)) {
      std::size_t space = argument.find(' ');
      std::string path = relative_path(argument.substr(0, space));
      // "a.txt hi there" makes a.txt holding "hi there" and a newline; "a.txt" alone makes an
      // empty file.
      open_.run.made.push_back({path, false, space == std::string::npos ? "" : argument.substr(space + 1) + "\n"});
    } else if (text == "%!no-output") {
      open_.no_output = open_.expects = true;
    } else if (text == "%!no-final-newline") {
      open_.open_ended = true;
    } else if (argument_of(text, "%!not-under-valgrind", argument)) {
      if (blank(argument)) fail("%!not-under-valgrind needs the reason");
      open_.run.skip_under_valgrind = true;
    } else {
      fail("unknown directive '" + text + "'");
    }
  }

  // A path below the run's folder: relative, with no step up.
  std::string relative_path(const std::string& path) const {
    std::filesystem::path p(path);
    bool escapes = p.empty() || p.is_absolute();
    // Whole path components are compared: "a/../b" is refused though it stays below the folder,
    // while "a..b" passes.
    for (const auto& part : p)
      if (part == "..") escapes = true;
    if (escapes) fail("'" + path + "' is no path below the run's folder");
    return path;
  }

  // Closes the open run: its code without blank lines at either end.
  void finish() {
    if (!started_) return;
    std::vector<std::string>& lines = open_.code_lines;
    std::size_t first = 0, last = lines.size();
    while (first < last && blank(lines[first])) ++first;
    while (last > first && blank(lines[last - 1])) --last;
    if (first == last) fail_run("has no code");
    // Newlines go between lines only, so the code has none at its end; blank lines in the middle
    // are kept.
    for (std::size_t k = first; k < last; ++k) open_.run.code += (k > first ? "\n" : "") + lines[k];
    if (!open_.expects) fail_run("expects nothing: give its output, %!stderr, %!status or %!no-output");
    if (open_.no_output && !(open_.run.out.empty() && open_.run.err.empty()))
      fail_run("says %!no-output and expects output");
    if (open_.open_ended) {
      if (open_.run.out.empty()) fail_run("says %!no-final-newline and expects no output");
      // Each %| line added its own newline, so the last character of a non-empty out is the one to
      // drop.
      open_.run.out.pop_back();
    }
    runs_.push_back(open_.run);
    // Makes a second call do nothing until another run starts.
    started_ = false;
  }

  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(file_ + ":" + std::to_string(number_) + ": " + what);
  }
  [[noreturn]] void fail_run(const std::string& what) const {
    // Gives the line of the run's header, since these errors only show once the run is closed.
    throw std::runtime_error(file_ + ":" + std::to_string(open_.run.line) + ": the run '" + open_.run.name + "' " +
                             what);
  }

  std::string file_;
  int number_ = 0;
  bool has_runs_ = false;
  bool started_ = false;
  OpenRun open_;
  std::vector<CaseRun> runs_;
};

}  // namespace

std::vector<CaseRun> read_case_file(const std::string& text, const std::string& file) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  Reader reader(file);
  // Needs its own pass, because how the first lines are treated depends on whether a header comes
  // later.
  for (const std::string& line : lines)
    if (starts_with(line, "%!run")) reader.set_has_runs(true);
  for (std::size_t k = 0; k < lines.size(); ++k) reader.line(static_cast<int>(k + 1), lines[k]);
  return reader.runs();
}

}  // namespace mexhost::testing
