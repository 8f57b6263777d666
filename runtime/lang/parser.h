// Reads statements from source text.
#pragma once

#include <string_view>
#include <vector>

#include "syntax_tree.h"

namespace mexhost::lang {

// The whole source is read before anything runs; throws SyntaxError at the
// first place that is not a statement.
std::vector<Statement> parse(std::string_view source);

}  // namespace mexhost::lang
