/*
 * Turns errors into the text a person reads. The two describe overloads build the whole message as
 * a string, the one for syntax errors quoting the source line through line_of; warn and
 * stop_if_interrupted pass straight to the host, the latter turning a pending interrupt into an
 * exception.
 */
#include "errors.h"

#include <algorithm>
#include <vector>

#include "mex_host.h"

namespace mexhost::lang {

namespace {

// An empty result means an empty line or a line past the end of the source; describe then leaves
// out the quote and the caret.
std::string_view line_of(std::string_view source, int line) {
  std::size_t start = 0;
  for (int l = 1; l < line && start <= source.size(); ++l) {
    std::size_t end = source.find('\n', start);
    if (end == std::string_view::npos) return {};
    start = end + 1;
  }
  if (start > source.size()) return {};
  std::size_t end = source.find('\n', start);
  return source.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace

std::string describe(const SyntaxError& error, std::string_view source) {
  const SourcePlace place = error.place();
  std::string text = "Error: line " + std::to_string(place.line) + ", column " + std::to_string(place.column) + ": " +
                     error.what() + "\n";
  std::string_view line = line_of(source, place.line);
  if (line.empty()) return text;
  // A long line shows only the part around the place, marked as cut.
  constexpr std::size_t kShown = 120;
  std::size_t column = static_cast<std::size_t>(place.column) - 1;
  std::string before, after;
  if (line.size() > kShown) {
    // Counted from 0, column 200 of a 300-byte line gives start = min(140, 180) = 140: bytes 140
    // to 259 are shown, both ends are marked and the caret moves to column 60.
    const std::size_t start = column > kShown / 2 ? std::min(column - kShown / 2, line.size() - kShown) : 0;
    if (start > 0) before = "...";
    if (start + kShown < line.size()) after = "...";
    line = line.substr(start, kShown);
    column -= start;
  }
  text += "  " + before;
  text += line;
  text += after + "\n  " + std::string(before.size(), ' ');
  // Tabs stay tabs so that the caret lines up under any tab width.
  for (std::size_t i = 0; i < column && i < line.size(); ++i) text += line[i] == '\t' ? '\t' : ' ';
  text += "^\n";
  return text;
}

void warn(const std::string& message, const std::string& identifier) { show_warning(message, identifier); }

void stop_if_interrupted() {
  if (take_interrupt()) throw Interrupted();
}

std::string describe(const RunError& error) {
  std::string text;
  if (error.interrupted() && error.origin().empty())
    text = std::string(error.what()) + "\n";
  else if (error.origin().empty())
    text = std::string("Error: ") + error.what() + "\n";
  else
    text = "Error using " + error.origin() + "\n" + error.what() + "\n";
  // A runaway recursion passes through thousands of files: the innermost
  // and outermost places tell where it arose and where it began.
  constexpr std::size_t kShownAtEachEnd = 5;
  const std::vector<std::string>& trace = error.trace();
  for (std::size_t k = 0; k < trace.size(); ++k) {
    // With 20 places, k = 5 writes "(10 more places)" and moves k to 14, so the loop goes on at 15
    // and shows the last five. Eleven places are listed in full, since the marker would save no
    // line.
    if (trace.size() > 2 * kShownAtEachEnd + 1 && k == kShownAtEachEnd) {
      const std::size_t left_out = trace.size() - 2 * kShownAtEachEnd;
      text += "(" + std::to_string(left_out) + " more places)\n";
      k += left_out - 1;
      continue;
    }
    text += "Error in " + trace[k] + "\n";
  }
  return text;
}

}  // namespace mexhost::lang
