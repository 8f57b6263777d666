// The echo of a script as it runs: each top-level statement's source lines
// shown before its output, after the comments and blank lines before it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "syntax_tree.h"

namespace mexhost::lang {

// The text to show before block[index] runs: the comments and blank lines
// after shown_lines up to the statement's first line as they are, then the
// statement's lines (up to the next statement or function definition, less
// trailing comments and blank lines) each after ">> ". Nothing for a
// statement on a line already shown. shown_lines becomes the last line shown.
std::string echo_text(std::string_view source, const Block& block, std::size_t index, int& shown_lines);

}  // namespace mexhost::lang
