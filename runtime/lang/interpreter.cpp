/*
 * Runs source text by parsing it into statements and executing them in order against the
 * workspace. Execution evaluates expression trees recursively, and a name followed by arguments
 * becomes either an index into a variable or a call, as kind_of decides at that moment. Calls go
 * to a built-in, a host function or a plug-in, whose failures come back as RunError with the
 * function's name. The stack indexing_ links index_value, which pushes the array being indexed, to
 * evaluate, which reads its top for 'end'.
 */
#include "interpreter.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "arithmetic.h"
#include "builtins.h"
#include "mx_host.h"
#include "concatenation.h"
#include "mex_host.h"
#include "display.h"
#include "errors.h"
#include "indexing.h"
#include "parser.h"
#include "plugin_error.h"

namespace mexhost::lang {

void Interpreter::run(std::string_view source) {
  // The whole source is parsed before anything runs, so an exception from the parser leaves the
  // workspace untouched. A statement that fails later does not undo the ones before it.
  std::vector<Statement> statements = parse(source);
  for (const Statement& s : statements) {
    // The array library raises the host's error, and the standard library
    // its own, when a value is too large to make.
    try {
      execute(s);
    } catch (const CallError& error) {
      // Built-ins and host functions have their CallError converted nearer the call, with a name;
      // one arriving here, from an operator for instance, has no function to name.
      throw RunError(error.message());
    } catch (const std::bad_alloc&) {
      throw RunError("Out of memory.");
    } catch (const std::length_error&) {
      throw RunError("Out of memory.");
    }
  }
}

Interpreter::NameKind Interpreter::kind_of(const std::string& name) const {
  // The order is the precedence: after f = 3, f(1) indexes the variable even if a built-in f
  // exists.
  if (workspace_.variables.count(name) != 0) return NameKind::variable;
  if (find_builtin(name) != nullptr) return NameKind::builtin;
  if (find_host_function(name) != nullptr) return NameKind::host_function;
  if (loader_.can_find(name)) return NameKind::plugin;
  return NameKind::unknown;
}

// A name, or name(...), that is not a variable: a call whose answer shows as ans.
bool Interpreter::is_function_call(const Expr& e) const {
  // Unknown names count as calls too, so that call() is the one to report them.
  if (e.kind == ExprKind::name) return kind_of(e.text) != NameKind::variable;
  return e.kind == ExprKind::call && e.operands[0]->kind == ExprKind::name &&
         kind_of(e.operands[0]->text) != NameKind::variable;
}

namespace {

// The function a call names: "f" or "f(...)"; a bare name has no args.
const std::string& called_name(const Expr& e) { return e.kind == ExprKind::name ? e.text : e.operands[0]->text; }

}  // namespace

void Interpreter::assign(const std::string& name, Value v, bool quiet) {
  // Display must come before the move, which leaves v empty.
  if (!quiet) console_write(display(name, v.get()));
  workspace_.variables[name] = std::move(v);
}

void Interpreter::execute(const Statement& s) {
  switch (s.kind) {
    case StatementKind::assign:
      // The value is complete before the name is rebound, so x = x + 1 reads the old x, and a
      // failed evaluation keeps it.
      assign(s.targets[0], evaluate(*s.value), s.quiet);
      return;
    case StatementKind::multi_assign: {
      const Expr& e = *s.value;
      if (!is_function_call(e)) throw RunError("Only a function call can give several results.");
      std::vector<Value> results = call(called_name(e), e.args, static_cast<int>(s.targets.size()));
      // Targets are bound left to right once the call has returned; in [a, a] = f(1) the second
      // result stays.
      for (std::size_t k = 0; k < s.targets.size(); ++k) assign(s.targets[k], results[k], s.quiet);
      return;
    }
    case StatementKind::expression: {
      const Expr& e = *s.value;
      // A bare variable is shown under its own name and leaves ans alone.
      if (e.kind == ExprKind::name && kind_of(e.text) == NameKind::variable) {
        if (!s.quiet) console_write(display(e.text, workspace_.variables.at(e.text).get()));
        return;
      }
      if (is_function_call(e)) {
        // Asking for 0 results still lets a function hand one back, which becomes ans; with none,
        // ans keeps its old value.
        std::vector<Value> results = call(called_name(e), e.args, 0);
        if (!results.empty()) assign("ans", results[0], s.quiet);
        return;
      }
      assign("ans", evaluate(e), s.quiet);
      return;
    }
  }
}

std::vector<Value> Interpreter::call(const std::string& name, const std::vector<ExprPtr>& arg_exprs, int nlhs) {
  // Checked before the arguments are evaluated, so an unknown name is reported without running any
  // calls inside them.
  if (kind_of(name) == NameKind::unknown)
    throw RunError("Unknown name '" + name + "': it is neither a variable, a built-in nor a plug-in on the path.");
  std::vector<Value> args;
  for (const ExprPtr& a : arg_exprs) {
    if (a->kind == ExprKind::colon_all) throw RunError("A lone ':' stands only in an index.");
    // Nothing is pushed on indexing_ for a call, so in x(f(end)), with f a function, 'end' still
    // refers to x.
    args.push_back(evaluate(*a));
  }
  return call_function(name, args, nlhs);
}

std::vector<Value> Interpreter::call_function(const std::string& name, const std::vector<Value>& args, int nlhs) {
  switch (kind_of(name)) {
    case NameKind::builtin: return call_builtin(name, args, nlhs);
    case NameKind::host_function: return call_host_function(name, args, nlhs);
    default: return call_plugin(name, args, nlhs);
  }
}

std::vector<Value> Interpreter::call_builtin(const std::string& name, const std::vector<Value>& args, int nlhs) {
  std::vector<Value> results;
  try {
    results = find_builtin(name)(workspace_, args, nlhs);
  } catch (const RunError& error) {
    // An error that already names its origin keeps it, so a failure in a nested call is blamed on
    // the inner function.
    throw RunError(error.origin().empty() ? name : error.origin(), error.what());
  } catch (const CallError& error) {
    throw RunError(name, error.message());
  }
  if (results.size() < static_cast<std::size_t>(nlhs)) throw RunError(name, "Too many output arguments.");
  return results;
}

// Host functions have a plug-in's entry shape; outside a plug-in call what
// they create belongs to the host, so each result is owned at once.
std::vector<Value> Interpreter::call_host_function(const std::string& name, const std::vector<Value>& args,
                                                   int nlhs) {
  // There is at least one slot even when nlhs is 0, so a call made as a plain statement can still
  // give a value for ans.
  std::vector<mxArray*> slots(static_cast<std::size_t>(std::max(nlhs, 1)), nullptr);
  std::vector<mxArray*> handles;
  for (const Value& a : args) handles.push_back(const_cast<mxArray*>(a.get()));  // read, never changed
  try {
    find_host_function(name)(nlhs, slots.data(), static_cast<int>(handles.size()), handles.data());
  } catch (const CallError& error) {
    // Results stored before the error have no other owner yet and would leak.
    for (mxArray* r : slots) destroy_array(r);
    throw RunError(name, error.message());
  }
  std::vector<Value> results;
  for (mxArray* r : slots)
    if (r != nullptr) results.push_back(share(ArrayPtr(r)));
  // When nlhs is 1 or more there are exactly nlhs slots, so one left null makes the count short.
  // Skipping nulls above therefore cannot shift a later result into an earlier target.
  if (results.size() < static_cast<std::size_t>(nlhs)) throw RunError(name, "Too many output arguments.");
  return results;
}

std::vector<Value> Interpreter::call_plugin(const std::string& name, const std::vector<Value>& args, int nlhs) {
  std::vector<const mxArray*> handles;
  // These pointers are borrowed; args keeps the arrays alive until the plug-in returns.
  for (const Value& a : args) handles.push_back(a.get());
  std::vector<Value> results;
  try {
    for (ArrayPtr& r : loader_.call(name, nlhs, handles)) results.push_back(share(std::move(r)));
  } catch (const PluginError& error) {
    throw RunError(error.plugin(), error.what());
  }
  return results;
}

Value Interpreter::index_value(const Value& base, const Expr& postfix) {
  std::vector<Subscript> subscripts;
  const std::size_t count = postfix.args.size();
  for (std::size_t k = 0; k < count; ++k) {
    const Expr& a = *postfix.args[k];
    if (a.kind == ExprKind::colon_all) {
      subscripts.push_back({true, nullptr});
      continue;
    }
    // Records which array, which subscript and how many there are, since 'end' can differ between
    // x(end) and x(end, 1): the first pushes position 0 of 1, the second position 0 of 2. In
    // x(y(end)) the entry for y lies on top while the inner index is evaluated. The raw pointer
    // stays valid because the caller holds base throughout.
    indexing_.push_back({base.get(), k, count});
    struct Pop {
      std::vector<IndexPlace>& stack;
      // Popping in a destructor keeps the stack balanced when evaluate throws; a stale entry would
      // let a later 'end' outside any index pass the empty check and use a dangling array.
      ~Pop() { stack.pop_back(); }
    } pop{indexing_};
    subscripts.push_back({false, evaluate(a)});
  }
  return postfix.kind == ExprKind::brace ? cell_element(base, subscripts) : index(base, subscripts);
}

std::vector<Value> Interpreter::matrix_items(const std::vector<ExprPtr>& row) {
  std::vector<Value> items;
  // As with call arguments, no index place is pushed, so 'end' in x([1 end]) refers to x.
  for (const ExprPtr& e : row) items.push_back(evaluate(*e));
  return items;
}

Value Interpreter::evaluate(const Expr& e) {
  switch (e.kind) {
    case ExprKind::number:
      // A literal such as 3i becomes real part 0 and imaginary part 3.
      return e.imaginary ? double_scalar(0, e.number) : double_scalar(e.number);
    case ExprKind::text:
      return text_row(e.text);
    case ExprKind::name: {
      auto found = workspace_.variables.find(e.text);
      // This shares the array instead of copying it; assign later replaces the pointer in the
      // workspace, so values handed out earlier are unaffected.
      if (found != workspace_.variables.end()) return found->second;
      return call(e.text, e.args, 1)[0];
    }
    case ExprKind::end: {
      if (indexing_.empty()) throw RunError("'end' stands only in an index.");
      const IndexPlace& at = indexing_.back();
      return double_scalar(static_cast<double>(end_position(at.array, at.position, at.count)));
    }
    case ExprKind::colon_all:
      throw RunError("A lone ':' stands only in an index.");
    case ExprKind::matrix: {
      std::vector<std::vector<Value>> rows;
      for (const auto& row : e.rows) rows.push_back(matrix_items(row));
      return concatenate(rows);
    }
    case ExprKind::cell: {
      std::vector<std::vector<Value>> rows;
      for (const auto& row : e.rows) rows.push_back(matrix_items(row));
      return make_cell(rows);
    }
    case ExprKind::range: {
      // Evaluating into locals fixes the order left to right. With two operands the second is the
      // last value; with three, the middle one is passed by pointer, null standing for its
      // absence.
      Value first = evaluate(*e.operands[0]);
      Value second = evaluate(*e.operands[1]);
      if (e.operands.size() == 2) return range(first, nullptr, second);
      Value last = evaluate(*e.operands[2]);
      return range(first, &second, last);
    }
    case ExprKind::negate:
      return negate(evaluate(*e.operands[0]));
    case ExprKind::plus:
      // The same kind serves both forms of plus, told apart by operand count, whereas a leading
      // minus has its own kind, negate.
      if (e.operands.size() == 1) return unary_plus(evaluate(*e.operands[0]));
      return add(evaluate(*e.operands[0]), evaluate(*e.operands[1]));
    case ExprKind::minus:
      return subtract(evaluate(*e.operands[0]), evaluate(*e.operands[1]));
    case ExprKind::call:
    case ExprKind::brace: {
      const Expr& base = *e.operands[0];
      // Only parentheses directly after a name that is not a variable make a call. For f{2} with f
      // a function, evaluating the base calls f without arguments and the braces then select from
      // its result; f(1)(2) likewise indexes what f(1) returned.
      if (e.kind == ExprKind::call && base.kind == ExprKind::name && kind_of(base.text) != NameKind::variable)
        return call(base.text, e.args, 1)[0];
      return index_value(evaluate(base), e);
    }
  }
  // Each case above returns or throws, so only a kind without a case gets here.
  throw RunError("This expression cannot be evaluated.");
}

}  // namespace mexhost::lang
