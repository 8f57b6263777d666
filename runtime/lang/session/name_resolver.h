// What a name is, decided in one place for every caller: a call in the
// language, the call-by-name service plug-ins use (mexCallMATLAB), exist, help
// and completion. The order: a variable, a function (local to the function
// file running, then defined in the session), a built-in, a host function, a
// plug-in or a code file on the path (code_files.h: the earlier folder wins,
// and in one folder NAME.mexa64 comes before NAME.mh). A variable shadows
// every function; the user's functions shadow the host's; the built-ins and
// host functions shadow the path, so that a file on it cannot replace them.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "builtins.h"
#include "code_files.h"
#include "mex_host.h"
#include "workspace.h"

namespace mexhost::lang {

enum class NameKind { variable, function, builtin, host_function, plugin, file, unknown };

// What a name means, with what was found, so that a call runs it with no
// second lookup.
struct Meaning {
  NameKind kind = NameKind::unknown;
  // function: the one found, and the function file running whose local
  // function it is (null for one defined in the session).
  std::shared_ptr<const FunctionDefinition> function;
  std::shared_ptr<const CodeFile> local_to;
  const BuiltinEntry* builtin = nullptr;           // builtin: its entry
  std::optional<HostFunctionEntry> host_function;  // host_function: a copy, since its call may register others
  std::filesystem::path file;                      // plugin, file: the file found on the path
};

// Every meaning name has now, in the order above; empty when it has none.
std::vector<NameKind> meanings_of(const Workspace& ws, const std::string& name);
// The meaning that wins: the first; unknown when there is none.
Meaning resolve_name(const Workspace& ws, const std::string& name);
// The same among the functions (a variable skipped): what a call by name runs.
Meaning resolve_function(const Workspace& ws, const std::string& name);

struct VisibleName {
  std::string name;
  NameKind kind;  // the meaning that wins
};
// Every name that means something now, sorted, each once.
std::vector<VisibleName> visible_names(const Workspace& ws);

}  // namespace mexhost::lang
