// Runs statements: evaluates them, keeps variables, calls built-ins, the
// host's functions (plot, figure) and plug-ins, and shows values through the
// host console. A name means, in this order: a variable, a built-in, a host
// function, a plug-in on the path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host_bridge.h"
#include "loader.h"
#include "syntax_tree.h"
#include "workspace.h"

namespace mexhost::lang {

class Interpreter {
 public:
  explicit Interpreter(Loader& loader) : loader_(loader) { workspace_.plugins = &loader; }

  // Reads all of source, then runs its statements in order. Throws
  // SyntaxError before running any, or RunError from the first that fails
  // (the ones before it have run).
  void run(std::string_view source);

 private:
  friend class HostBridge;  // the host's services call into the language through it
  enum class NameKind { variable, builtin, host_function, plugin, unknown };

  void execute(const Statement& s);
  NameKind kind_of(const std::string& name) const;
  bool is_function_call(const Expr& e) const;

  Value evaluate(const Expr& e);
  // A call with nlhs results requested; nlhs 0 gives the call's answer, if any.
  std::vector<Value> call(const std::string& name, const std::vector<ExprPtr>& arg_exprs, int nlhs);
  std::vector<Value> call_function(const std::string& name, const std::vector<Value>& args, int nlhs);
  std::vector<Value> call_builtin(const std::string& name, const std::vector<Value>& args, int nlhs);
  std::vector<Value> call_host_function(const std::string& name, const std::vector<Value>& args, int nlhs);
  std::vector<Value> call_plugin(const std::string& name, const std::vector<Value>& args, int nlhs);
  Value index_value(const Value& base, const Expr& postfix);
  std::vector<Value> matrix_items(const std::vector<ExprPtr>& row);

  void assign(const std::string& name, Value v, bool quiet);

  Loader& loader_;
  Workspace workspace_;
  // The arrays being indexed, innermost last, with the subscript now read:
  // what "end" refers to.
  struct IndexPlace {
    const mxArray* array;
    std::size_t position;
    std::size_t count;
  };
  std::vector<IndexPlace> indexing_;
  HostBridge bridge_{*this};  // last: installed once the rest exists, removed first
};

}  // namespace mexhost::lang
