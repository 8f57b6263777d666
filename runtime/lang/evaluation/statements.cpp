// Statements: a block run in order, and each kind of statement.
#include "interpreter.h"

#include <map>
#include <optional>

#include "arithmetic.h"
#include "display.h"
#include "errors.h"
#include "expression_shapes.h"
#include "fields.h"
#include "function_handles.h"
#include "mx_host.h"
#include "operators.h"
#include "statement_echo.h"
#include "statement_errors.h"

namespace mexhost::lang {

namespace {

bool is_text(const mxArray* a) { return mxGetClassID(a) == mxCHAR_CLASS; }

// The switch value matches a case value: the same text, or the same number;
// a cell of case values matches when any of them does.
bool switch_matches(const mxArray* value, const mxArray* test) {
  // A case in braces matches through any of its elements, nested cells included, because each
  // element goes through this same function. An element that was never filled is null and is
  // passed over, so an empty cell matches nothing.
  if (mxGetClassID(test) == mxCELL_CLASS) {
    const std::size_t n = mxGetNumberOfElements(test);
    for (std::size_t i = 0; i < n; ++i) {
      const mxArray* e = mxGetCell_730(test, i);
      if (e != nullptr && switch_matches(value, e)) return true;
    }
    return false;
  }
  // A text and a number do not match each other, even '1' and 1. Two texts must agree in shape as
  // well as in characters, so a row 'ab' differs from the same letters in a column.
  if (is_text(value) || is_text(test))
    return is_text(value) && is_text(test) && dims_of(value) == dims_of(test) && text_of(value) == text_of(test);
  // A case value that is neither text nor a single number, such as [1 2] or [], is no error: it
  // just does not match.
  if (!is_numeric_like(mxGetClassID(test)) || !is_scalar(test)) return false;
  // Reading element 0 of value needs a scalar there, which execute_switch has checked before it
  // tries any case.
  return real_at(value, 0) == real_at(test, 0) && imag_at(value, 0) == imag_at(test, 0);
}

// Column j of a, as a for loop hands it out.
Value column_of(const Value& a, std::size_t j, std::size_t rows) {
  // Elements lie column after column, so column j begins at j * rows. With 2 rows, column 5 is
  // elements 10 and 11, and in a 2x3x4 array that is the last column of the second page.
  const std::size_t dims[2] = {rows, 1};
  ArrayPtr out = make_like(a.get(), dims, mxIsComplex(a.get()));
  for (std::size_t i = 0; i < rows; ++i) copy_element(a.get(), i + j * rows, out.get(), i);
  return share(std::move(out));
}

// Decided from the source as written, not from the value: a(2) = [] deletes, while a(2) = b with
// an empty b does not. Without steps, as in x = [], it is a plain assignment of an empty array.
bool is_deletion(const Statement& s) {
  return s.value->kind == ExprKind::matrix && s.value->rows.empty() && !s.targets[0].steps.empty();
}

}  // namespace

// Stops at the first statement whose flow is not next and hands that flow up, so a break inside an
// if travels through the if's block to the loop around it.
Interpreter::Flow Interpreter::execute_block(const Block& block) {
  for (const Statement& s : block) {
    // Compares the block's address, so the bodies of ifs, loops and functions, being other blocks,
    // are not echoed. The pointer difference is the statement's index in the block.
    if (&block == echoing_.block)
      console_write(echo_text(echoing_.source, block, &s - block.data(), echoing_.shown_lines));
    Flow flow = Flow::next;
    // The checks before the statement are inside the try as well, so that an interruption or a
    // stack grown too deep is also reported with this statement's line.
    try {
      stop_if_interrupted();
      check_stack();
      refresh_shared();
      flow = execute(s);
    } catch (...) {
      rethrow_as_statement_error(s.place.line);
    }
    if (flow != Flow::next) return flow;
  }
  return Flow::next;
}

void Interpreter::show(const std::string& name, const Value& v) {
  display(name, v.get(), workspace_.format, console_write);
}

Interpreter::Flow Interpreter::execute(const Statement& s) {
  switch (s.kind) {
    case StatementKind::assign: {
      const bool deleting = is_deletion(s);
      // In a deletion the right side is not evaluated: an empty Value goes along with the flag
      // that tells assign what is meant.
      assign(s.targets[0], deleting ? Value() : evaluate(*s.value), deleting);
      if (!s.quiet) show(s.targets[0].name, workspace_.variables().at(s.targets[0].name));
      return Flow::next;
    }
    case StatementKind::multi_assign: execute_multi_assign(s); return Flow::next;
    case StatementKind::expression: execute_expression(s); return Flow::next;
    case StatementKind::command: {
      // Whether the first word is a variable is known only at run time. Where the parser also gave
      // the line an expression, a variable there makes the line that expression instead of a call
      // with words.
      if (is_variable(s.name) && s.value != nullptr) {
        execute_expression(s);
        return Flow::next;
      }
      if (is_variable(s.name))
        throw RunError("'" + s.name + "' is a variable; words after it make sense only after a function's name.");
      std::vector<Value> words;
      for (const std::string& w : s.words) words.push_back(text_row(w));
      // No result is asked for, yet the function may still give one; that one becomes ans, as for
      // an expression.
      std::vector<Value> results = call(s.name, words, 0);
      if (!results.empty()) {
        workspace_.variables()["ans"] = results[0];
        if (!s.quiet) show("ans", results[0]);
      }
      return Flow::next;
    }
    case StatementKind::if_block:
      // An else clause has no test and always applies. Later tests are not evaluated once a clause
      // is taken.
      for (const Clause& clause : s.clauses)
        if (clause.test == nullptr || holds(evaluate(*clause.test))) return execute_block(clause.body);
      return Flow::next;
    case StatementKind::for_loop: return execute_for(s);
    case StatementKind::while_loop: return execute_while(s);
    case StatementKind::switch_block: return execute_switch(s);
    case StatementKind::try_block: return execute_try(s);
    case StatementKind::break_loop: return Flow::break_loop;
    case StatementKind::continue_loop: return Flow::continue_loop;
    case StatementKind::return_early: return Flow::return_early;
  }
  return Flow::next;
}

void Interpreter::execute_expression(const Statement& s) {
  const Expr& e = *s.value;
  // A variable's bare name shows it under its own name and leaves ans as it was.
  if (e.kind == ExprKind::name && is_variable(e.text)) {
    if (!s.quiet) show(e.text, workspace_.variables().at(e.text));
    return;
  }
  std::vector<Value> values;
  if (is_call(e)) {
    values = call(called_name(e), e.kind == ExprKind::name ? std::vector<Value>() : arguments(e.steps[0].args), 0);
    // A call made as a statement gives at most one ans, however many values the function returned.
    if (!values.empty()) values.resize(1);
  } else if (ends_in_call_on_variable(e)) {
    const Value callee = callee_of(e);  // kept alive through the call, whatever it assigns
    if (const FunctionHandle* h = function_handle_of(callee)) {
      values = call_handle(*h, arguments(e.steps.back().args), 0);
      if (!values.empty()) values.resize(1);
    } else {
      // The callee is no function handle, so the parentheses index it. Its earlier steps are
      // already applied, which leaves just the last one.
      values = {apply_steps(callee, e.steps, e.steps.size() - 1, e.steps.size())};
    }
  } else {
    values = evaluate_list(e);  // c{:} shows each element as ans
  }
  // With several values ans is assigned in turn, so the last one remains afterwards.
  for (const Value& v : values) {
    workspace_.variables()["ans"] = v;
    if (!s.quiet) show("ans", v);
  }
}

void Interpreter::execute_multi_assign(const Statement& s) {
  const Expr& e = *s.value;
  const std::size_t wanted = s.targets.size();
  std::vector<Value> results;
  const char* const several = "Only a function call, c{...} or s.f of a struct array can give several results.";
  if (is_call(e)) {
    results = call(called_name(e), e.kind == ExprKind::name ? std::vector<Value>() : arguments(e.steps[0].args),
                   static_cast<int>(wanted));
  } else if (ends_in_call_on_variable(e)) {
    const Value callee = callee_of(e);  // kept alive through the call, whatever it assigns
    const FunctionHandle* h = function_handle_of(callee);
    if (h == nullptr) throw RunError(several);
    results = call_handle(*h, arguments(e.steps.back().args), static_cast<int>(wanted));
  } else if (ends_in_brace(e) || ends_in_field(e)) {
    results = evaluate_list(e);
    // Too few values are refused before any target changes; surplus ones are dropped.
    if (results.size() < wanted)
      throw RunError(std::string(ends_in_brace(e) ? "The cell" : "The struct array") + " gives " +
                     std::to_string(results.size()) + " values for " + std::to_string(wanted) + " names.");
  } else {
    throw RunError(several);
  }
  // All targets or none: what each held is kept until every one is assigned.
  // A name never assigned before is removed again.
  std::map<std::string, std::optional<Value>> before;
  for (const Target& t : s.targets) {
    // A target without a name discards its result and has nothing to save. A name listed twice is
    // saved once.
    if (t.name.empty() || before.count(t.name)) continue;
    auto found = workspace_.variables().find(t.name);
    before[t.name] = found == workspace_.variables().end() ? std::nullopt : std::optional<Value>(found->second);
  }
  try {
    for (std::size_t k = 0; k < wanted; ++k)
      if (!s.targets[k].name.empty()) assign(s.targets[k], results[k], false);
  } catch (...) {
    for (auto& [name, value] : before) restore_variable(name, value);
    throw;
  }
  before.clear();  // the references kept would make the next write in place copy
  if (s.quiet) return;
  for (const Target& t : s.targets)
    if (!t.name.empty()) show(t.name, workspace_.variables().at(t.name));
}

// Puts a name back as it was before a multiple assignment; no value means that it did not exist. A
// name the frame shares also has an entry in the shared store, and both are set back so that they
// do not disagree.
void Interpreter::restore_variable(const std::string& name, const std::optional<Value>& value) {
  auto shared = workspace_.frame().shared.find(name);
  Variables* stores[] = {&workspace_.variables(), shared == workspace_.frame().shared.end()
                                                      ? nullptr
                                                      : &workspace_.shared_store(shared->second)};
  for (Variables* store : stores) {
    if (store == nullptr) continue;
    if (value) {
      (*store)[name] = *value;
    } else {
      store->erase(name);
    }
  }
}

// for k = a:s:b takes each element as it goes, so that a loop over a range of
// any length that ends in break needs no array of it.
Interpreter::Flow Interpreter::execute_range_for(const Statement& s) {
  const Expr& r = *s.value;
  Value first = evaluate(*r.operands[0]);
  Value second = evaluate(*r.operands[1]);
  // Two operands are a:b and leave third null; with three, the middle one is the step and the last
  // one the end.
  Value third = r.operands.size() == 3 ? evaluate(*r.operands[2]) : nullptr;
  const RangeLayout layout = third ? range_layout(first, &second, third) : range_layout(first, nullptr, second);
  const std::size_t one[2] = {1, 1};
  // An empty range runs no pass and leaves the loop variable untouched. Each element is computed
  // from k, so a body that assigns the loop variable changes neither the number of passes nor the
  // next value.
  for (std::size_t k = 0; k < layout.count; ++k) {
    stop_if_interrupted();
    ArrayPtr element = make_array(layout.class_id, one);
    set_element(element.get(), 0, layout.element(k));
    workspace_.variables()[s.name] = share(std::move(element));
    const Flow flow = execute_block(s.body);
    // The loop consumes break, and return goes on to the caller. Both continue and a finished body
    // simply lead to the next pass.
    if (flow == Flow::break_loop) break;
    if (flow == Flow::return_early) return flow;
  }
  return Flow::next;
}

Interpreter::Flow Interpreter::execute_for(const Statement& s) {
  if (s.value->kind == ExprKind::range) return execute_range_for(s);
  // Held for the whole loop, so that the body may reassign the variable it came from while a still
  // points at the array.
  const Value values = evaluate(*s.value);
  const mxArray* a = values.get();
  const std::size_t count = mxGetNumberOfElements(a);
  if (count == 0) return Flow::next;  // no columns to visit, however many an empty array has
  const std::size_t rows = mxGetM(a);
  // rows cannot be 0 here because count is not. Pages count as further columns: a 2x3x4 array
  // gives 24 / 2 = 12.
  const std::size_t columns = count / rows;
  for (std::size_t j = 0; j < columns; ++j) {
    stop_if_interrupted();
    workspace_.variables()[s.name] = column_of(values, j, rows);
    const Flow flow = execute_block(s.body);
    if (flow == Flow::break_loop) break;
    if (flow == Flow::return_early) return flow;
  }
  return Flow::next;
}

Interpreter::Flow Interpreter::execute_while(const Statement& s) {
  for (;;) {
    // Needed besides the check in execute_block, which a loop with an empty body would not reach.
    stop_if_interrupted();
    if (!holds(evaluate(*s.value))) return Flow::next;
    const Flow flow = execute_block(s.body);
    if (flow == Flow::break_loop) return Flow::next;
    if (flow == Flow::return_early) return flow;
  }
}

Interpreter::Flow Interpreter::execute_switch(const Statement& s) {
  // Evaluated once, before any case, and held so that v stays valid while the cases are compared.
  const Value value = evaluate(*s.value);
  const mxArray* v = value.get();
  if (!is_text(v) && !(is_numeric_like(mxGetClassID(v)) && is_scalar(v)))
    throw RunError("A switch needs a number or a text to match; this is " + shape_text(v) + " " + class_name_of(v) +
                   ".");
  // Case values are evaluated in order and no further than the first match. A clause without a
  // test matches whatever reaches it.
  for (const Clause& clause : s.clauses)
    if (clause.test == nullptr || switch_matches(v, evaluate(*clause.test).get())) return execute_block(clause.body);
  return Flow::next;
}

// The frames of calls that failed are gone by the time the catch runs: each
// call removes its own as the error leaves it.
Interpreter::Flow Interpreter::execute_try(const Statement& s) {
  // Catching RunError is enough: execute_block has already turned other failures into one, except
  // the request to exit, which must pass through.
  try {
    return execute_block(s.body);
  } catch (const RunError& error) {
    // An interruption is rethrown, since otherwise a try inside an endless loop could not be
    // stopped.
    if (error.interrupted()) throw;
    remember_error(error);
    if (!s.name.empty()) workspace_.variables()[s.name] = error_value(error);
    // A failure in the handler is not caught here and goes to the enclosing block.
    return execute_block(s.handler);
  }
}

}  // namespace mexhost::lang
