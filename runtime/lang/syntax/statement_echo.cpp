#include "statement_echo.h"

#include <vector>

namespace mexhost::lang {

namespace {

std::vector<std::string_view> lines_of(std::string_view source) {
  std::vector<std::string_view> lines;
  while (!source.empty()) {
    const std::size_t end = source.find('\n');
    lines.push_back(source.substr(0, end));
    if (end == std::string_view::npos) break;
    source.remove_prefix(end + 1);
  }
  return lines;
}

// A line that holds no code: blank, or only a comment.
bool holds_no_code(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  return first == std::string_view::npos || line[first] == '%';
}

// The first line of a function definition, which no statement spans.
bool starts_function(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  line.remove_prefix(first);
  return line.substr(0, 8) == "function" && (line.size() == 8 || line[8] == ' ' || line[8] == '[');
}

}  // namespace

std::string echo_text(std::string_view source, const Block& block, std::size_t index, int& shown_lines) {
  const int first = block[index].place.line;
  if (first <= shown_lines) return "";
  const std::vector<std::string_view> lines = lines_of(source);
  const int count = static_cast<int>(lines.size());
  int last = index + 1 < block.size() ? block[index + 1].place.line - 1 : count;
  if (last > count) last = count;
  if (last < first) last = first;  // the next statement shares its line
  for (int line = first + 1; line <= last; ++line)
    if (starts_function(lines[line - 1])) last = line - 1;
  while (last > first && holds_no_code(lines[last - 1])) --last;
  std::string text;
  for (int line = shown_lines + 1; line < first && line <= count; ++line)
    if (holds_no_code(lines[line - 1])) text.append(lines[line - 1]) += '\n';
  for (int line = first; line <= last; ++line) text.append(">> ").append(lines[line - 1]) += '\n';
  shown_lines = last;
  return text;
}

}  // namespace mexhost::lang
