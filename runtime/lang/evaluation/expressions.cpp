// Expressions: each kind evaluated, and the steps (indexing, fields, calls
// of handles) after a name.
#include "interpreter.h"

#include <set>

#include "arithmetic.h"
#include "concatenation.h"
#include "errors.h"
#include "expression_shapes.h"
#include "fields.h"
#include "function_handles.h"
#include "indexing.h"
#include "linear_algebra.h"
#include "mx_host.h"
#include "operators.h"

namespace mexhost::lang {

namespace {

// The names e reads, at any depth, into names.
void names_read(const Expr& e, std::set<std::string>& names) {
  // Only a plain name counts as read. @f keeps its name in a handle expression, so f is not
  // collected even when a variable f exists.
  if (e.kind == ExprKind::name) names.insert(e.text);
  for (const ExprPtr& o : e.operands) names_read(*o, names);
  // A transpose link carries no operand, hence the null test before going deeper.
  for (const Link& l : e.links)
    if (l.operand) names_read(*l.operand, names);
  for (const Step& step : e.steps)
    for (const ExprPtr& a : step.args) names_read(*a, names);
  for (const auto& row : e.rows)
    for (const ExprPtr& item : row) names_read(*item, names);
  if (e.body) names_read(*e.body, names);
}

}  // namespace

// True for f and for f(2), but not for f(2).x or f(1)(2): with more than one step the outermost
// form is an access to what the call gave, not the call itself.
bool Interpreter::is_call(const Expr& e) const {
  if (e.kind == ExprKind::name) return !is_variable(e.text);
  return e.kind == ExprKind::postfix && e.steps.size() == 1 && e.steps[0].kind == StepKind::paren &&
         !is_variable(e.operands[0]->text);
}

bool Interpreter::ends_in_call_on_variable(const Expr& e) const {
  return e.kind == ExprKind::postfix && e.steps.back().kind == StepKind::paren && is_variable(e.operands[0]->text);
}

// Leaves out the last step: for s.f(3) it evaluates s.f, so the caller can see whether that is a
// handle before the (3) is read. The name must be a variable, since at throws otherwise;
// ends_in_call_on_variable tests for this.
Value Interpreter::callee_of(const Expr& e) {
  return apply_steps(workspace_.variables().at(e.operands[0]->text), e.steps, 0, e.steps.size() - 1);
}

std::vector<Value> Interpreter::matrix_items(const std::vector<ExprPtr>& row) {
  std::vector<Value> items;
  for (const ExprPtr& e : row) {
    // One item can fill several places or none: with three elements in c, [c{:}, 4] gives a row of
    // four values.
    std::vector<Value> values = evaluate_list(*e);
    items.insert(items.end(), values.begin(), values.end());
  }
  return items;
}

std::vector<Value> Interpreter::evaluate_list(const Expr& e) {
  const bool field = ends_in_field(e);
  // Only a last step of c{...} or s.f on a variable can stand for several values. Everything else,
  // including a field of a call's result, gives exactly one through evaluate.
  if ((!ends_in_brace(e) && !field) || !is_variable(e.operands[0]->text)) return {evaluate(e)};
  Value base = apply_steps(workspace_.variables().at(e.operands[0]->text), e.steps, 0, e.steps.size() - 1);
  if (!field) return cell_elements(base, subscripts(e.steps.back(), base.get()));
  // s.f of a struct array: the field of each element in turn, as in [s.f] and {s.f}.
  const Step& last = e.steps.back();
  // A dynamic name is evaluated once, before the loop, so its expression runs a single time
  // however many elements there are.
  const std::string name = last.kind == StepKind::field ? last.field : field_name(evaluate(*last.args[0]));
  if (mxGetClassID(base.get()) != mxSTRUCT_CLASS || mxGetNumberOfElements(base.get()) == 1)
    return {field_of(base, name)};
  // Tested ahead of the loop because mxGetField also gives null for a field that exists but was
  // never set, which the loop turns into an empty double. A struct array with no elements passes
  // this test and yields an empty list.
  if (mxGetFieldNumber(base.get(), name.c_str()) < 0) throw RunError("This struct has no field '" + name + "'.");
  std::vector<Value> values;
  for (std::size_t k = 0; k < mxGetNumberOfElements(base.get()); ++k) {
    const mxArray* f = mxGetField_730(base.get(), k, name.c_str());
    // The struct owns f, so each value is a copy of its own that can outlive base.
    values.push_back(f == nullptr ? empty_double() : share(ArrayPtr(mxDuplicateArray(f))));
  }
  return values;
}

std::vector<Value> Interpreter::arguments(const std::vector<ExprPtr>& exprs) {
  std::vector<Value> args;
  for (const ExprPtr& a : exprs) {
    if (a->kind == ExprKind::colon_all) {
      args.push_back(text_row(":"));  // f(:) hands the function the text ':'
      continue;
    }
    // Lists spread out here as in a matrix: f(c{:}, 1) with two elements in c passes three
    // arguments, and with an empty c only one.
    std::vector<Value> values = evaluate_list(*a);
    args.insert(args.end(), values.begin(), values.end());
  }
  return args;
}

std::vector<Subscript> Interpreter::subscripts(const Step& step, const mxArray* base) {
  std::vector<Subscript> out;
  const std::size_t count = step.args.size();
  for (std::size_t k = 0; k < count; ++k) {
    const Expr& a = *step.args[k];
    if (a.kind == ExprKind::colon_all) {
      out.push_back({true, nullptr});
      continue;
    }
    // Records which array, which zero-based position and how many subscripts an "end" inside this
    // one refers to. In A(2, end) the second subscript pushes {A, 1, 2}. In a(b(end)) the entry
    // for b lies on top while its subscript is read, so "end" measures b.
    indexing_.push_back({base, k, count});
    // The destructor takes the entry off at the end of each pass, also when evaluate throws.
    // Otherwise a failed index caught by a try statement would leave a stale entry, and a pointer
    // to an array that may be gone.
    struct Pop {
      std::vector<IndexPlace>& stack;
      ~Pop() { stack.pop_back(); }
    } pop{indexing_};
    Value v = evaluate(a);
    // A text ':' stands for every position, as a lone colon does.
    if (mxGetClassID(v.get()) == mxCHAR_CLASS && text_of(v.get()) == ":")
      out.push_back({true, nullptr});
    else
      out.push_back({false, std::move(v)});
  }
  return out;
}

Value Interpreter::apply_steps(Value v, const std::vector<Step>& steps, std::size_t first, std::size_t last) {
  for (std::size_t k = first; k < last; ++k) {
    const Step& step = steps[k];
    switch (step.kind) {
      case StepKind::paren:
        // Parentheses on a handle call it instead of indexing it, so their contents are read as
        // arguments, without an entry for "end".
        if (const FunctionHandle* h = function_handle_of(v)) {
          Value keep = v;  // what h points into, whatever the call assigns
          std::vector<Value> results = call_handle(*h, arguments(step.args), 1);
          if (results.empty()) throw RunError(handle_text(*h), "It gives no result.");
          v = results[0];
          break;
        }
        // The subscripts are read against the value reached so far, not the variable: in s.f(end),
        // "end" is measured in s.f.
        v = index(v, subscripts(step, v.get()));
        break;
      case StepKind::brace: v = cell_element(v, subscripts(step, v.get())); break;
      case StepKind::field: v = field_of(v, step.field); break;
      case StepKind::dynamic_field: v = field_of(v, field_name(evaluate(*step.args[0]))); break;
    }
  }
  return v;
}

Value Interpreter::evaluate_postfix(const Expr& e) {
  const std::string& name = e.operands[0]->text;
  if (is_variable(name)) {
    return apply_steps(workspace_.variables().at(name), e.steps, 0, e.steps.size());
  }
  // For a name that is no variable, leading parentheses are the call's arguments and are not
  // applied again: f(3).x calls f with 3 and starts at step 1, while f.x calls f with nothing and
  // starts at step 0.
  std::size_t first = 0;
  std::vector<Value> args;
  if (e.steps[0].kind == StepKind::paren) {
    args = arguments(e.steps[0].args);
    first = 1;
  }
  return apply_steps(call(name, args, 1)[0], e.steps, first, e.steps.size());
}

Value Interpreter::evaluate_chain(const Expr& e) {
  Value v = evaluate(*e.operands[0]);
  // Links apply from left to right on the running value: 10 with the links - 3 and - 2 gives 7,
  // then 5.
  for (const Link& link : e.links) {
    switch (link.op) {
      case Op::transpose:
      case Op::conjugate_transpose:
        if (is_function_handle(v.get()))
          throw RunError(std::string("Operator '") + op_symbol(link.op) +
                         "' is not defined for function_handle values.");
        v = transpose(v, link.op == Op::conjugate_transpose);
        break;
      case Op::short_and:
      case Op::short_or: {
        const bool left = scalar_truth(v, link.op);
        // The left side settles the result when it is true for || or false for &&, and the right
        // operand is then never evaluated, so its calls and errors do not occur. The break leaves
        // only the switch; later links still apply to the logical value.
        if (left == (link.op == Op::short_or)) {
          v = logical_scalar(left);
          break;
        }
        v = logical_scalar(scalar_truth(evaluate(*link.operand), link.op));
        break;
      }
      case Op::matrix_times:
      case Op::matrix_divide:
      case Op::matrix_left_divide:
      case Op::matrix_power: v = matrix_operation(link.op, v, evaluate(*link.operand)); break;
      default: v = elementwise(link.op, v, evaluate(*link.operand)); break;
    }
  }
  return v;
}

Value Interpreter::evaluate_range(const Expr& e) {
  Value first = evaluate(*e.operands[0]);
  Value second = evaluate(*e.operands[1]);
  // Two operands are start and end, with a null step. With three the step stands in the middle:
  // 1:2:9 passes 1, 2 and 9.
  if (e.operands.size() == 2) return range(first, nullptr, second);
  Value last = evaluate(*e.operands[2]);
  return range(first, &second, last);
}

// @name, or @(x) body holding the values its other names have now.
Value Interpreter::make_handle(const Expr& e) {
  auto h = std::make_shared<FunctionHandle>();
  h->file = workspace_.frame().file;
  if (e.kind == ExprKind::handle) {
    h->name = e.text;
    return make_function_handle(std::move(h));
  }
  h->parameters = e.parameters;
  h->body = e.body;
  h->text = e.text;
  std::set<std::string> names;
  names_read(*e.body, names);
  // Parameters get their values at the call, so a workspace variable of the same name must not be
  // captured. Names that hold no variable now are left out too.
  for (const std::string& p : e.parameters) names.erase(p);
  for (const std::string& n : names)
    if (auto found = workspace_.variables().find(n); found != workspace_.variables().end())
      h->captured[n] = found->second;
  return make_function_handle(std::move(h));
}

Value Interpreter::evaluate(const Expr& e) {
  // Nested expressions come back through here, so deep recursion ends in a RunError before the
  // stack runs out.
  check_stack();
  switch (e.kind) {
    case ExprKind::number: return e.imaginary ? double_scalar(0, e.number) : double_scalar(e.number);
    case ExprKind::text: return text_row(e.text);
    case ExprKind::name: {
      auto found = workspace_.variables().find(e.text);
      // A variable hides a function of the same name; only without one is the name called, with no
      // arguments and one result.
      if (found != workspace_.variables().end()) return found->second;
      return call(e.text, {}, 1)[0];
    }
    case ExprKind::end: {
      if (indexing_.empty()) throw RunError("'end' stands only in an index.");
      const IndexPlace& at = indexing_.back();
      // Where there is no array yet, "end" counts as 0, so x(end+1) refers to position 1.
      return double_scalar(at.array == nullptr ? 0
                                               : static_cast<double>(end_position(at.array, at.position, at.count)));
    }
    case ExprKind::colon_all: throw RunError("A lone ':' stands only in an index.");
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
    case ExprKind::range: return evaluate_range(e);
    case ExprKind::prefix: return prefix(e.op, evaluate(*e.operands[0]));
    case ExprKind::chain: return evaluate_chain(e);
    case ExprKind::postfix: return evaluate_postfix(e);
    case ExprKind::handle:
    case ExprKind::anonymous: return make_handle(e);
  }
  throw RunError("This expression cannot be evaluated.");
}

}  // namespace mexhost::lang
