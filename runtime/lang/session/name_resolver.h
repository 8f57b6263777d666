// What a name is, decided in one place for every caller: a call in the
// language, the call-by-name service plug-ins use (mexCallMATLAB), exist, help
// and completion. The order: a variable, a function (local to the function
// file running, then defined in the session), a built-in, a host function, a
// plug-in or a code file on the path (code_files.h: the earlier folder wins,
// and in one folder NAME.mexa64 comes before NAME.mh). A variable shadows
// every function; the user's functions shadow the host's; the built-ins and
// host functions shadow the path, so that a file on it cannot replace them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "workspace.h"

namespace mexhost::lang {

enum class NameKind { variable, function, builtin, host_function, plugin, file, unknown };

// The function name calls among those defined: a local function of the
// function file running, else one defined in the session; null for none.
std::shared_ptr<const FunctionDefinition> find_function(const Workspace& ws, const std::string& name);

// Every meaning name has now, in the order above; empty when it has none.
std::vector<NameKind> meanings_of(const Workspace& ws, const std::string& name);
// The meaning that wins: the first; unknown when there is none.
NameKind resolve_name(const Workspace& ws, const std::string& name);
// The same among the functions (a variable skipped): what a call by name runs.
NameKind resolve_function(const Workspace& ws, const std::string& name);

struct VisibleName {
  std::string name;
  NameKind kind;  // the meaning that wins
};
// Every name that means something now, sorted, each once.
std::vector<VisibleName> visible_names(const Workspace& ws);

}  // namespace mexhost::lang
