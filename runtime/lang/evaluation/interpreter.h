// Runs statements: evaluates them, keeps variables, calls functions defined
// in the session, built-ins, the host's functions (plot, figure) and
// plug-ins, and shows values through the host console. What a name means
// name_resolver.h decides.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "completions.h"
#include "function_handles.h"
#include "host_bridge.h"
#include "indexing.h"
#include "loader.h"
#include "name_resolver.h"
#include "syntax_tree.h"
#include "workspace.h"

namespace mexhost::lang {

class Interpreter {
 public:
  explicit Interpreter(Loader& loader);

  // Runs code given as text in the frame running (nlhs 0: as statements,
  // shown as typed), or evaluates it as one expression giving nlhs values.
  std::vector<Value> evaluate_text(const std::string& code, int nlhs);

  // Reads all of source, defines its functions, then runs its statements in
  // order. Throws SyntaxError before running any, or RunError from the
  // first that fails (the ones before it have run; its line is set).
  void run(std::string_view source);

  // With echo on, run shows each of its top-level statements, and the
  // comments before it, before the statement's output (statement_echo.h).
  void echo_statements(bool on) { echo_ = on; }

  Workspace& workspace() { return workspace_; }

  // For completion at the prompt (completions.h).
  std::vector<std::string> completions(std::string_view prefix) const { return lang::completions(workspace_, prefix); }

  // The language as the host's services reach it (host_bridge.h); the
  // interpreter installs its own while it lives.
  LanguageBridge language_bridge();

 private:
  enum class Flow { next, break_loop, continue_loop, return_early };

  // statements.cpp: a block, and each kind of statement.
  Flow execute_block(const Block& block);
  // The top-level block being echoed, its source and the lines shown so far.
  struct Echo {
    const Block* block = nullptr;
    std::string_view source;
    int shown_lines = 0;
  };
  bool echo_ = false;
  Echo echoing_;
  Flow execute(const Statement& s);
  void execute_expression(const Statement& s);
  void execute_multi_assign(const Statement& s);
  // Puts back what a name held before a statement, or removes it where it held nothing.
  void restore_variable(const std::string& name, const std::optional<Value>& value);
  Flow execute_for(const Statement& s);
  Flow execute_range_for(const Statement& s);
  Flow execute_while(const Statement& s);
  Flow execute_switch(const Statement& s);
  Flow execute_try(const Statement& s);
  void show(const std::string& name, const Value& v);

  // expressions.cpp: each kind of expression, and the steps after a name.
  // A variable of the frame running: what a name means first, which needs no other lookup.
  bool is_variable(const std::string& name) const { return workspace_.frames.back().variables.count(name) != 0; }
  // A name, or name(...), naming no variable: a call, whose answer shows as ans.
  bool is_call(const Expr& e) const;
  // v...(args) on a variable: a call when the steps before the last (...)
  // give a function handle, which callee_of evaluates.
  bool ends_in_call_on_variable(const Expr& e) const;
  Value callee_of(const Expr& e);

  Value evaluate(const Expr& e);
  // Every value e stands for: several for c{:}, one for anything else.
  std::vector<Value> evaluate_list(const Expr& e);
  Value evaluate_chain(const Expr& e);
  Value evaluate_postfix(const Expr& e);
  Value evaluate_range(const Expr& e);
  Value make_handle(const Expr& e);
  std::vector<Value> arguments(const std::vector<ExprPtr>& exprs);
  std::vector<Subscript> subscripts(const Step& step, const mxArray* base);
  // v, then steps[first, last) applied in turn.
  Value apply_steps(Value v, const std::vector<Step>& steps, std::size_t first, std::size_t last);
  std::vector<Value> matrix_items(const std::vector<ExprPtr>& row);

  // calls.cpp: a call of a name, and of each kind of function.
  // A call with nlhs results requested; nlhs 0 gives the call's answer, if any.
  std::vector<Value> call(const std::string& name, const std::vector<Value>& args, int nlhs);
  // The same, of what the resolver found name to mean.
  std::vector<Value> call(const Meaning& meaning, const std::string& name, const std::vector<Value>& args, int nlhs);
  // file: the function file f belongs to, whose local functions it sees.
  std::vector<Value> call_function(const FunctionDefinition& f, const std::vector<Value>& args, int nlhs,
                                   std::shared_ptr<const CodeFile> file = nullptr);
  // A function file's function, or a script (no arguments, no results) run
  // in the caller's workspace; an error inside names the file and line.
  std::vector<Value> call_file(const std::filesystem::path& path, const std::string& name,
                               const std::vector<Value>& args, int nlhs);
  std::vector<Value> call_handle(const FunctionHandle& h, const std::vector<Value>& args, int nlhs);
  std::vector<Value> call_builtin(const BuiltinEntry& entry, const std::vector<Value>& args, int nlhs);
  std::vector<Value> call_host_function(const HostFunctionEntry& entry, const std::vector<Value>& args, int nlhs);
  // file: where the resolver found the plug-in.
  std::vector<Value> call_plugin(const std::string& name, const std::filesystem::path& file,
                                 const std::vector<Value>& args, int nlhs);

  // assignment_targets.cpp: x, x(i), c{i}, s.f and their chains.
  // Stores v into the target; with deleting, removes the part it names.
  // Every subscript and field name is read first, while the variable holds
  // its old value; on failure the variable keeps that value.
  void assign(const Target& t, const Value& v, bool deleting);
  // One step of a target as read before anything changes: its subscripts or
  // field name, and the old part it reaches (null where there is none yet).
  struct TargetStep {
    std::vector<Subscript> subscripts;
    std::string field;
    Value part;
  };
  std::vector<TargetStep> read_target(const std::vector<Step>& steps, const Value& variable);
  // base with steps[k...] written, each from its part in path; base (and
  // each part) is moved into the result when changed in place, and left as
  // it was when this throws.
  Value store(Value&& base, const std::vector<Step>& steps, std::vector<TargetStep>& path, std::size_t k,
              const Value& v, bool deleting);

  // interpreter.cpp: a run, the stack it may use, the shared variables.
  // The error becomes the latest, which lasterr gives.
  void remember_error(const RunError& error);

  // The latest error of a function a plug-in called back (mexCallMATLAB):
  // when the plug-in's call fails with it, the error keeps the line it arose on.
  struct CallbackError {
    std::string message;
    std::string identifier;
    int line = 0;
  };
  std::optional<CallbackError> callback_error_;

  // Copies the values of the names declared global or persistent into the
  // frame running, as each statement starts.
  void refresh_shared();

  // Throws RunError when evaluation has used most of the stack.
  void check_stack() const;

  Workspace workspace_;
  // The arrays being indexed, innermost last, with the subscript now read:
  // what "end" refers to.
  struct IndexPlace {
    const mxArray* array;
    std::size_t position;
    std::size_t count;
  };
  std::vector<IndexPlace> indexing_;
  const char* stack_base_ = nullptr;  // where the outermost run began
  std::size_t stack_allowance_ = 0;
  int runs_ = 0;                          // runs in progress (a run may start another)
  HostBridge bridge_{language_bridge()};  // last: installed once the rest exists, removed first
};

}  // namespace mexhost::lang
