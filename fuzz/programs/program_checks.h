// Runs a program statement by statement in a fresh session, as a user at the
// prompt would, and holds it to properties rather than to recorded output:
// every statement reads, ends in time and throws nothing but the language's
// own errors; no message names an internal function or shows a C++ text; a
// failed statement changes no variable; and each statement's own property
// (see program_text.h) holds.
#pragma once

#include <string>
#include <vector>

#include "loader.h"
#include "program_text.h"

namespace mexhost::programs {

// Every property that failed, one line each naming the statement; empty
// when the program kept them all. Runs until the program's end; running,
// when given, holds the number of the statement at work (from 1), so that
// a crash can be placed.
std::vector<std::string> check_program(Loader& loader, const Program& program, std::size_t* running = nullptr);

// The part of text that names an internal function or shows a C++ text, or
// empty when there is none.
std::string internal_text(const std::string& text);

}  // namespace mexhost::programs
