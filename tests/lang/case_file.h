// A language case file read into its runs: each run is the code given to
// one mexhost process and what that process must write and exit with.
// tests/lang/cases/README.md describes the notation.
#pragma once

#include <string>
#include <vector>

namespace mexhost::testing {

// A file or folder made in the run's working folder before it runs.
struct MadeBeforehand {
  std::string path;      // relative, below the working folder
  bool folder = false;   // an empty folder, else a file
  std::string contents;  // a file's text
  bool operator==(const MadeBeforehand&) const = default;
};

struct CaseRun {
  std::string name;                  // after %!run; the file's name when it has no %!run
  int line = 1;                      // the line of its %!run in the file
  std::vector<std::string> options;  // mexhost options before -e
  std::vector<MadeBeforehand> made;  // %!folder and %!file, in order
  std::string code;                  // the statements, without the expectation lines
  std::string out;                   // exact standard output
  std::string err;                   // exact standard error
  std::vector<int> out_lines;        // the file's line of each line of out
  std::vector<int> err_lines;        // the file's line of each line of err
  int status = 0;                    // exit status
  bool skip_under_valgrind = false;  // valgrind cannot compute what the run shows
};

// The runs of a case file's text, in order. Throws std::runtime_error naming
// file and line when the text breaks the notation (an unknown directive, a run
// that expects nothing, code before the first %!run).
std::vector<CaseRun> read_case_file(const std::string& text, const std::string& file);

}  // namespace mexhost::testing
