/*
 * Turns a program into text and back: a statement takes one line, after a "%!" marker line if its
 * property needs one, and the reader holds that marker until the statement's line arrives.
 */
#include "program_text.h"

namespace mexhost::programs {

std::string program_text(const Program& program) {
  std::string text;
  for (const Statement& s : program) {
    switch (s.property) {
      case Property::unchanged_on_failure: break;
      case Property::keeps_variable: text += "%!keeps " + s.variable + "\n"; break;
      case Property::changes_nothing: text += "%!changes-nothing\n"; break;
      case Property::succeeds: text += "%!succeeds\n"; break;
      case Property::compound: text += "%!compound\n"; break;
    }
    // To read back as one statement, the text must be a single non-empty line that does not start
    // with '%'.
    text += s.text + "\n";
  }
  return text;
}

Program read_program(std::string_view text) {
  Program program;
  Statement next;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a final newline, the rest is consumed, so the loop still ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty()) continue;
    if (line.rfind("%!keeps ", 0) == 0) {
      next.property = Property::keeps_variable;
      // Skips the eight characters of "%!keeps ", so "%!keeps x" yields "x".
      next.variable = line.substr(8);
    } else if (line == "%!changes-nothing") {
      next.property = Property::changes_nothing;
    } else if (line == "%!succeeds") {
      next.property = Property::succeeds;
    } else if (line == "%!compound") {
      next.property = Property::compound;
    } else if (line[0] != '%') {
      next.text = line;
      program.push_back(next);
      // Resets the property and variable, so a marker covers one statement only.
      next = Statement{};
    }
  }
  return program;
}

}  // namespace mexhost::programs
