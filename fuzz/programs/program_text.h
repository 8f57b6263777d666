// A generated program as text, one statement a line, each with the property
// it is held to. The generator writes this form, the checker reads it, and
// the regression cases in tests/reliability/programs/ are files of it:
//   % a comment
//   %!keeps x        the next statement leaves x as it was, run or failed
//   %!changes-nothing  the next statement leaves every variable as it was
//   %!succeeds       the next statement must run without an error
//   %!compound       the next statement may fail part way (a loop, a block)
//   %!expected-to-fail WHY   (the whole file; read by the suite, not here)
// Any other statement is held to the default: when it fails, it changes no
// variable.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mexhost::programs {

enum class Property { unchanged_on_failure, keeps_variable, changes_nothing, succeeds, compound };

struct Statement {
  std::string text;
  Property property = Property::unchanged_on_failure;
  std::string variable;  // for keeps_variable
};

using Program = std::vector<Statement>;

std::string program_text(const Program& program);
Program read_program(std::string_view text);

}  // namespace mexhost::programs
