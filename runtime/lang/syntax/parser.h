// Reads statements and function definitions from source text.
#pragma once

#include <string_view>

#include "syntax_tree.h"

namespace mexhost::lang {

// The whole source is read before anything runs; throws SyntaxError at the
// first place that is not a statement. The error is marked incomplete when
// the text ended inside a bracket, a block or a continued line, so that
// more lines may complete it.
Program parse(std::string_view source);

}  // namespace mexhost::lang
