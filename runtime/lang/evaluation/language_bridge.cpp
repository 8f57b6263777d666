// The language as the host's services reach it: the bridge the interpreter
// installs while it lives (host_bridge.h).
#include "interpreter.h"

#include <stdexcept>

#include "errors.h"
#include "name_resolver.h"
#include "operators.h"
#include "plugin_path.h"

namespace mexhost::lang {

namespace {

// exit and quit end the session from a statement, not from inside a plug-in's
// call, which the host cannot leave half done.
constexpr const char* kExitFromPlugin = "exit and quit cannot be called from a plug-in.";

// The plug-in's arrays, borrowed for the length of the call: never destroyed here.
Value borrowed(const mxArray* a) {
  return Value(a, [](const mxArray*) {});
}

// The caller's variables are those of the function call running, if any.
Variables& variables_of(Workspace& ws, WorkspaceKind where) {
  switch (where) {
    case WorkspaceKind::global: return ws.globals;
    case WorkspaceKind::base: return ws.frames.front().variables;
    case WorkspaceKind::caller: break;
  }
  return ws.variables();
}

}  // namespace

// The interpreter's failures reach the plug-in as the host's error.
LanguageBridge Interpreter::language_bridge() {
  Interpreter& in = *this;
  LanguageBridge bridge;
  bridge.call = [&in](const std::string& given, int nlhs,
                      std::span<const mxArray* const> args) -> std::optional<std::vector<SharedArray>> {
    // An operator is called by its symbol too: "+" is plus, "-" of one operand uminus.
    const std::string_view function = operator_function(given, args.size());
    const std::string name = function.empty() ? given : std::string(function);
    const Meaning meaning = resolve_function(in.workspace_, name);
    if (meaning.kind == NameKind::unknown) return std::nullopt;
    std::vector<Value> values;
    for (const mxArray* a : args) values.push_back(borrowed(a));
    try {
      return in.call(meaning, name, values, nlhs);
    } catch (const RunError& error) {
      in.callback_error_ = {error.what(), error.identifier(), error.line()};
      raise_with_id(error.identifier(), error.what());
    } catch (const ExitRequest&) {
      raise(kExitFromPlugin);
    }
  };
  bridge.evaluate = [&in](const std::string& statements) {
    try {
      in.run(statements);
    } catch (const SyntaxError& error) {
      raise(error.what());
    } catch (const RunError& error) {
      raise_with_id(error.identifier(), error.what());
    } catch (const ExitRequest&) {
      raise(kExitFromPlugin);
    }
  };
  bridge.get_variable = [&in](WorkspaceKind where, const std::string& name) -> SharedArray {
    const auto& table = variables_of(in.workspace_, where);
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
  };
  bridge.put_variable = [&in](WorkspaceKind where, const std::string& name, const mxArray* value) {
    if (!is_module_name(name)) return false;  // the same rule as a variable name
    auto& table = variables_of(in.workspace_, where);
    table[name] = share(ArrayPtr(mxDuplicateArray(value)));
    return true;
  };
  bridge.frames = [&in] { return in.workspace_.frames.size(); };
  bridge.drop_frames = [&in](std::size_t count) {
    if (in.workspace_.frames.size() > count) in.workspace_.frames.resize(count);
  };
  return bridge;
}

}  // namespace mexhost::lang
