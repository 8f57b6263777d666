// The failures a statement can meet, as the language tells them.
#pragma once

#include <string>

#include "mex_host.h"

namespace mexhost::lang {

// The message of the host's error in the language's words.
std::string plain_message(const CallError& error);

// Rethrows the failure being handled (call it only in a catch block) as the
// failure of the statement at line. The language's error keeps its message;
// the host's error, a value too large to make and text a statement ran that
// cannot be read become the language's error; exit's request passes as it
// is; anything else is a fault of the host, told as the statement's error, so
// that the session goes on.
[[noreturn]] void rethrow_as_statement_error(int line);

}  // namespace mexhost::lang
