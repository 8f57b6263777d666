// Completion at the prompt: the names that begin with a prefix.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "workspace.h"

namespace mexhost::lang {

// The names that begin with prefix, sorted, each once: every visible name
// (name_resolver.h: variables, functions, built-ins, host functions,
// plug-ins and code files on the path); after "s." (or "s.inner."), the
// fields of the struct s (or s.inner).
std::vector<std::string> completions(const Workspace& ws, std::string_view prefix);

}  // namespace mexhost::lang
