#include "interpreter.h"

#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>

#include "arithmetic.h"
#include "assignment.h"
#include "builtins.h"
#include "concatenation.h"
#include "display.h"
#include "errors.h"
#include "fields.h"
#include "function_handles.h"
#include "indexing.h"
#include "linear_algebra.h"
#include "mex_host.h"
#include "mx_host.h"
#include "parser.h"
#include "plugin_error.h"
#include "statement_echo.h"

namespace mexhost::lang {

namespace {

constexpr int kMaxCallDepth = 256;

// A called function's frame, on top of the call stack while it lives: the
// stack is as before afterwards, however the call ends. A call nested past
// the limit is refused, naming the function.
class StackedFrame {
 public:
  StackedFrame(std::deque<Frame>& frames, Frame frame, const std::string& function)
      : frames_(frames), depth_(frames.size()) {
    if (depth_ > static_cast<std::size_t>(kMaxCallDepth))
      throw RunError(function, "Functions call each other too deeply: more than " + std::to_string(kMaxCallDepth) +
                                   " calls are running.");
    frames_.push_back(std::move(frame));
  }
  ~StackedFrame() { frames_.resize(depth_); }
  StackedFrame(const StackedFrame&) = delete;
  StackedFrame& operator=(const StackedFrame&) = delete;

 private:
  std::deque<Frame>& frames_;
  std::size_t depth_;
};

// The part of the stack evaluation may use: half of the limit, at most 4 MiB
// of the usual 8, so that deep nesting ends in an error with room to spare.
std::size_t stack_allowance() {
  rlimit limit{};
  std::size_t size = 8u << 20;
  if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    size = std::min<std::size_t>(size, limit.rlim_cur);
  return size / 2;
}

const char* frame_address() { return static_cast<const char*>(__builtin_frame_address(0)); }

// The array library refuses what it is given with a message that names its
// function ("mxGetClassID was given ..."): a fault of the language, which is
// told in the language's words. Its other refusals ("Out of memory: ...",
// "Requested array is too large.") are plain and kept.
bool names_a_host_function(const std::string& message) {
  const std::string word = message.substr(0, message.find_first_of(" :"));
  const bool library_prefix =
      (word.rfind("mx", 0) == 0 && word.size() > 2 && std::isupper(static_cast<unsigned char>(word[2]))) ||
      (word.rfind("mex", 0) == 0 && word.size() > 3 && std::isupper(static_cast<unsigned char>(word[3])));
  return library_prefix || word.find('_') != std::string::npos;
}

constexpr const char* kHostFault =
    "The host failed to carry out this statement: a fault of the host, not of the statement; please report it.";

std::string plain_message(const CallError& error) {
  return names_a_host_function(error.message()) ? kHostFault : error.message();
}

bool is_text(const mxArray* a) { return mxGetClassID(a) == mxCHAR_CLASS; }

// The switch value matches a case value: the same text, or the same number;
// a cell of case values matches when any of them does.
bool switch_matches(const mxArray* value, const mxArray* test) {
  if (mxGetClassID(test) == mxCELL_CLASS) {
    const std::size_t n = mxGetNumberOfElements(test);
    for (std::size_t i = 0; i < n; ++i) {
      const mxArray* e = mxGetCell_730(test, i);
      if (e != nullptr && switch_matches(value, e)) return true;
    }
    return false;
  }
  if (is_text(value) || is_text(test))
    return is_text(value) && is_text(test) && dims_of(value) == dims_of(test) && text_of(value) == text_of(test);
  if (!is_numeric_like(mxGetClassID(test)) || !is_scalar(test)) return false;
  return real_at(value, 0) == real_at(test, 0) && imag_at(value, 0) == imag_at(test, 0);
}

// Column j of a, as a for loop hands it out.
Value column_of(const Value& a, std::size_t j, std::size_t rows) {
  const std::size_t dims[2] = {rows, 1};
  ArrayPtr out = make_like(a.get(), dims, mxIsComplex(a.get()));
  for (std::size_t i = 0; i < rows; ++i) copy_element(a.get(), i + j * rows, out.get(), i);
  return share(std::move(out));
}

// The names e reads, at any depth, into names.
void names_read(const Expr& e, std::set<std::string>& names) {
  if (e.kind == ExprKind::name) names.insert(e.text);
  for (const ExprPtr& o : e.operands) names_read(*o, names);
  for (const Link& l : e.links)
    if (l.operand) names_read(*l.operand, names);
  for (const Step& step : e.steps)
    for (const ExprPtr& a : step.args) names_read(*a, names);
  for (const auto& row : e.rows)
    for (const ExprPtr& item : row) names_read(*item, names);
  if (e.body) names_read(*e.body, names);
}

// A built-in or host function asked for more results than its entry's
// outputs is refused before it acts: "x = clear" clears nothing. The message
// names it, for where the origin is not shown: a plug-in's callback.
void refuse_outputs(const std::string& name, int nlhs, int outputs) {
  if (nlhs > outputs)
    throw RunError(name, outputs == 0 ? name + " gives no result to assign." : "Too many output arguments.");
}

void refuse_handles(const std::string& name, const std::vector<Value>& args) {
  for (const Value& a : args)
    if (is_function_handle(a.get()))
      throw RunError(name, "A function handle cannot be passed to " + name + ", which takes arrays only.");
}

bool is_deletion(const Statement& s) {
  return s.value->kind == ExprKind::matrix && s.value->rows.empty() && !s.targets[0].steps.empty();
}

// c{...} as the last step on a variable: a list of values.
bool ends_in_brace(const Expr& e) { return e.kind == ExprKind::postfix && e.steps.back().kind == StepKind::brace; }
bool ends_in_field(const Expr& e) {
  return e.kind == ExprKind::postfix &&
         (e.steps.back().kind == StepKind::field || e.steps.back().kind == StepKind::dynamic_field);
}

}  // namespace

Interpreter::Interpreter(Loader& loader) : workspace_(loader) {
  // feval, cellfun and arrayfun call by name as a statement does.
  workspace_.call_by_name = [this](const std::string& name, const std::vector<Value>& args, int nlhs) {
    return call(name, args, nlhs);
  };
  workspace_.call_value = [this](const Value& function, const std::vector<Value>& args, int nlhs) {
    if (const FunctionHandle* h = function_handle_of(function)) return call_handle(*h, args, nlhs);
    return call(text_of(function.get()), args, nlhs);
  };
  workspace_.run_file = [this](const std::filesystem::path& path) { call_file(path, path.stem().string(), {}, 0); };
}

void Interpreter::run(std::string_view source) {
  Program program = parse(source);
  for (auto& f : program.functions) workspace_.functions[f->name] = f;
  struct RunCount {
    int& runs;
    Echo& echoing;
    ~RunCount() {
      if (--runs == 0) echoing = {};
    }
  } count{++runs_, echoing_};
  if (runs_ == 1) {
    stack_base_ = frame_address();
    stack_allowance_ = stack_allowance();
    if (echo_) echoing_ = {&program.statements, source, 0};
  }
  try {
    Flow flow = execute_block(program.statements);
    if (flow == Flow::break_loop || flow == Flow::continue_loop)
      throw RunError(std::string(flow == Flow::break_loop ? "break" : "continue") + " stands only inside a loop.");
  } catch (const RunError& error) {
    if (runs_ == 1 && !error.interrupted()) remember_error(error);
    throw;
  }
}

void Interpreter::remember_error(const RunError& error) {
  workspace_.last_error = error.what();
  workspace_.last_error_identifier = error.identifier();
}

void Interpreter::check_stack() const {
  if (stack_base_ != nullptr && static_cast<std::size_t>(stack_base_ - frame_address()) > stack_allowance_)
    throw RunError("Expressions or calls nest too deeply.");
}

Interpreter::Flow Interpreter::execute_block(const Block& block) {
  for (const Statement& s : block) {
    if (&block == echoing_.block)
      console_write(echo_text(echoing_.source, block, &s - block.data(), echoing_.shown_lines));
    Flow flow = Flow::next;
    // The array library raises the host's error, and the standard library
    // its own, when a value is too large to make. Nothing else but exit's
    // request may leave a statement: whatever else is thrown is a fault of
    // the host, reported as the statement's error so that the session goes on.
    try {
      stop_if_interrupted();
      check_stack();
      refresh_shared();
      flow = execute(s);
    } catch (RunError& error) {
      error.set_line(s.place.line);
      throw;
    } catch (const CallError& error) {
      RunError converted(plain_message(error));
      converted.set_line(s.place.line);
      throw converted;
    } catch (const std::bad_alloc&) {
      RunError converted("Out of memory.");
      converted.set_line(s.place.line);
      throw converted;
    } catch (const std::length_error&) {
      RunError converted("Out of memory.");
      converted.set_line(s.place.line);
      throw converted;
    } catch (const ExitRequest&) {  // exit or quit: the session ends once every caller has unwound
      throw;
    } catch (const SyntaxError& error) {  // of text a statement runs
      RunError converted(error.what());
      converted.set_line(s.place.line);
      throw converted;
    } catch (...) {
      RunError converted(kHostFault);
      converted.set_line(s.place.line);
      throw converted;
    }
    if (flow != Flow::next) return flow;
  }
  return Flow::next;
}

void Interpreter::refresh_shared() {
  Frame& frame = workspace_.frame();
  for (const auto& [name, owner] : frame.shared) {
    Variables& store = workspace_.shared_store(owner);
    auto it = store.find(name);
    if (it == store.end()) it = store.emplace(name, empty_double()).first;
    frame.variables[name] = it->second;
  }
}

bool Interpreter::is_call(const Expr& e) const {
  if (e.kind == ExprKind::name) return kind_of(e.text) != NameKind::variable;
  return e.kind == ExprKind::postfix && e.steps.size() == 1 && e.steps[0].kind == StepKind::paren &&
         kind_of(e.operands[0]->text) != NameKind::variable;
}

bool Interpreter::ends_in_call_on_variable(const Expr& e) const {
  return e.kind == ExprKind::postfix && e.steps.back().kind == StepKind::paren &&
         kind_of(e.operands[0]->text) == NameKind::variable;
}

Value Interpreter::callee_of(const Expr& e) {
  return apply_steps(workspace_.variables().at(e.operands[0]->text), e.steps, 0, e.steps.size() - 1);
}

namespace {

// The function a call names: "f" or "f(...)".
const std::string& called_name(const Expr& e) { return e.kind == ExprKind::name ? e.text : e.operands[0]->text; }

}  // namespace

void Interpreter::show(const std::string& name, const Value& v) {
  display(name, v.get(), workspace_.format, console_write);
}

Interpreter::Flow Interpreter::execute(const Statement& s) {
  switch (s.kind) {
    case StatementKind::assign: {
      const bool deleting = is_deletion(s);
      assign(s.targets[0], deleting ? Value() : evaluate(*s.value), deleting);
      if (!s.quiet) show(s.targets[0].name, workspace_.variables().at(s.targets[0].name));
      return Flow::next;
    }
    case StatementKind::multi_assign: execute_multi_assign(s); return Flow::next;
    case StatementKind::expression: execute_expression(s); return Flow::next;
    case StatementKind::command: {
      if (kind_of(s.name) == NameKind::variable && s.value != nullptr) {
        execute_expression(s);
        return Flow::next;
      }
      if (kind_of(s.name) == NameKind::variable)
        throw RunError("'" + s.name + "' is a variable; words after it make sense only after a function's name.");
      std::vector<Value> words;
      for (const std::string& w : s.words) words.push_back(text_row(w));
      std::vector<Value> results = call(s.name, words, 0);
      if (!results.empty()) {
        workspace_.variables()["ans"] = results[0];
        if (!s.quiet) show("ans", results[0]);
      }
      return Flow::next;
    }
    case StatementKind::if_block:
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
  if (e.kind == ExprKind::name && kind_of(e.text) == NameKind::variable) {
    if (!s.quiet) show(e.text, workspace_.variables().at(e.text));
    return;
  }
  std::vector<Value> values;
  if (is_call(e)) {
    values = call(called_name(e), e.kind == ExprKind::name ? std::vector<Value>() : arguments(e.steps[0].args), 0);
    if (!values.empty()) values.resize(1);
  } else if (ends_in_call_on_variable(e)) {
    const Value callee = callee_of(e);  // kept alive through the call, whatever it assigns
    if (const FunctionHandle* h = function_handle_of(callee)) {
      values = call_handle(*h, arguments(e.steps.back().args), 0);
      if (!values.empty()) values.resize(1);
    } else {
      values = {apply_steps(callee, e.steps, e.steps.size() - 1, e.steps.size())};
    }
  } else {
    values = evaluate_list(e);  // c{:} shows each element as ans
  }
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
  Value third = r.operands.size() == 3 ? evaluate(*r.operands[2]) : nullptr;
  const RangeLayout layout = third ? range_layout(first, &second, third) : range_layout(first, nullptr, second);
  const std::size_t one[2] = {1, 1};
  for (std::size_t k = 0; k < layout.count; ++k) {
    stop_if_interrupted();
    ArrayPtr element = make_array(layout.class_id, one);
    set_element(element.get(), 0, layout.element(k));
    workspace_.variables()[s.name] = share(std::move(element));
    const Flow flow = execute_block(s.body);
    if (flow == Flow::break_loop) break;
    if (flow == Flow::return_early) return flow;
  }
  return Flow::next;
}

Interpreter::Flow Interpreter::execute_for(const Statement& s) {
  if (s.value->kind == ExprKind::range) return execute_range_for(s);
  const Value values = evaluate(*s.value);
  const mxArray* a = values.get();
  const std::size_t count = mxGetNumberOfElements(a);
  if (count == 0) return Flow::next;  // no columns to visit, however many an empty array has
  const std::size_t rows = mxGetM(a);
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
    stop_if_interrupted();
    if (!holds(evaluate(*s.value))) return Flow::next;
    const Flow flow = execute_block(s.body);
    if (flow == Flow::break_loop) return Flow::next;
    if (flow == Flow::return_early) return flow;
  }
}

Interpreter::Flow Interpreter::execute_switch(const Statement& s) {
  const Value value = evaluate(*s.value);
  const mxArray* v = value.get();
  if (!is_text(v) && !(is_numeric_like(mxGetClassID(v)) && is_scalar(v)))
    throw RunError("A switch needs a number or a text to match; this is " + shape_text(v) + " " + class_name_of(v) +
                   ".");
  for (const Clause& clause : s.clauses)
    if (clause.test == nullptr || switch_matches(v, evaluate(*clause.test).get())) return execute_block(clause.body);
  return Flow::next;
}

// The frames of calls that failed are gone by the time the catch runs: each
// call removes its own as the error leaves it.
Interpreter::Flow Interpreter::execute_try(const Statement& s) {
  try {
    return execute_block(s.body);
  } catch (const RunError& error) {
    if (error.interrupted()) throw;
    remember_error(error);
    if (!s.name.empty()) workspace_.variables()[s.name] = error_value(error);
    return execute_block(s.handler);
  }
}

// ---- evaluation ----

std::vector<Value> Interpreter::matrix_items(const std::vector<ExprPtr>& row) {
  std::vector<Value> items;
  for (const ExprPtr& e : row) {
    std::vector<Value> values = evaluate_list(*e);
    items.insert(items.end(), values.begin(), values.end());
  }
  return items;
}

std::vector<Value> Interpreter::evaluate_list(const Expr& e) {
  const bool field = ends_in_field(e);
  if ((!ends_in_brace(e) && !field) || kind_of(e.operands[0]->text) != NameKind::variable) return {evaluate(e)};
  Value base = apply_steps(workspace_.variables().at(e.operands[0]->text), e.steps, 0, e.steps.size() - 1);
  if (!field) return cell_elements(base, subscripts(e.steps.back(), base.get()));
  // s.f of a struct array: the field of each element in turn, as in [s.f] and {s.f}.
  const Step& last = e.steps.back();
  const std::string name = last.kind == StepKind::field ? last.field : field_name(evaluate(*last.args[0]));
  if (mxGetClassID(base.get()) != mxSTRUCT_CLASS || mxGetNumberOfElements(base.get()) == 1)
    return {field_of(base, name)};
  if (mxGetFieldNumber(base.get(), name.c_str()) < 0) throw RunError("This struct has no field '" + name + "'.");
  std::vector<Value> values;
  for (std::size_t k = 0; k < mxGetNumberOfElements(base.get()); ++k) {
    const mxArray* f = mxGetField_730(base.get(), k, name.c_str());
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
    indexing_.push_back({base, k, count});
    struct Pop {
      std::vector<IndexPlace>& stack;
      ~Pop() { stack.pop_back(); }
    } pop{indexing_};
    Value v = evaluate(a);
    // A text ':' stands for every position, as a lone colon does.
    if (is_text(v.get()) && text_of(v.get()) == ":")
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
        if (const FunctionHandle* h = function_handle_of(v)) {
          Value keep = v;  // what h points into, whatever the call assigns
          std::vector<Value> results = call_handle(*h, arguments(step.args), 1);
          if (results.empty()) throw RunError(handle_text(*h), "It gives no result.");
          v = results[0];
          break;
        }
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
  if (kind_of(name) == NameKind::variable) {
    return apply_steps(workspace_.variables().at(name), e.steps, 0, e.steps.size());
  }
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

Value Interpreter::evaluate(const Expr& e) {
  check_stack();
  switch (e.kind) {
    case ExprKind::number: return e.imaginary ? double_scalar(0, e.number) : double_scalar(e.number);
    case ExprKind::text: return text_row(e.text);
    case ExprKind::name: {
      auto found = workspace_.variables().find(e.text);
      if (found != workspace_.variables().end()) return found->second;
      return call(e.text, {}, 1)[0];
    }
    case ExprKind::end: {
      if (indexing_.empty()) throw RunError("'end' stands only in an index.");
      const IndexPlace& at = indexing_.back();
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
    case ExprKind::range: {
      Value first = evaluate(*e.operands[0]);
      Value second = evaluate(*e.operands[1]);
      if (e.operands.size() == 2) return range(first, nullptr, second);
      Value last = evaluate(*e.operands[2]);
      return range(first, &second, last);
    }
    case ExprKind::prefix: return prefix(e.op, evaluate(*e.operands[0]));
    case ExprKind::chain: return evaluate_chain(e);
    case ExprKind::postfix: return evaluate_postfix(e);
    case ExprKind::handle: {
      auto h = std::make_shared<FunctionHandle>();
      h->name = e.text;
      h->file = workspace_.frame().file;
      return make_function_handle(std::move(h));
    }
    case ExprKind::anonymous: {
      auto h = std::make_shared<FunctionHandle>();
      h->parameters = e.parameters;
      h->body = e.body;
      h->text = e.text;
      h->file = workspace_.frame().file;
      std::set<std::string> names;
      names_read(*e.body, names);
      for (const std::string& p : e.parameters) names.erase(p);
      for (const std::string& n : names)
        if (auto found = workspace_.variables().find(n); found != workspace_.variables().end())
          h->captured[n] = found->second;
      return make_function_handle(std::move(h));
    }
  }
  throw RunError("This expression cannot be evaluated.");
}

// ---- calls ----

std::vector<Value> Interpreter::call(const std::string& name, const std::vector<Value>& args, int nlhs) {
  switch (resolve_function(workspace_, name)) {
    case NameKind::variable:
    case NameKind::unknown: break;
    case NameKind::function: {
      std::shared_ptr<const FunctionDefinition> f = find_function(workspace_, name);  // kept while it runs
      const std::shared_ptr<const CodeFile>& file = workspace_.frame().file;
      if (file == nullptr) return call_function(*f, args, nlhs);
      if (file->locals.count(name) != 0) return call_function(*f, args, nlhs, file);
      try {
        return call_function(*f, args, nlhs);
      } catch (RunError& error) {
        error.leave_session_function();
        throw;
      }
    }
    case NameKind::builtin: return call_builtin(name, args, nlhs);
    case NameKind::host_function: return call_host_function(name, args, nlhs);
    case NameKind::plugin: return call_plugin(name, args, nlhs);
    case NameKind::file: return call_file(*find_code_file(workspace_.loader.path(), name), name, args, nlhs);
  }
  std::string message =
      "Unknown name '" + name + "': it is neither a variable, a function, a built-in nor a plug-in on the path.";
  // Called with arguments, it was meant as a function: say where its file was looked for.
  if (!args.empty() && is_module_name(name)) {
    message += "\n" + name + std::string(kPluginExtension) + " or " + name + std::string(kCodeExtension) +
               " was searched for in ";
    const std::vector<std::filesystem::path>& folders = workspace_.loader.path().folders();
    for (std::size_t k = 0; k < folders.size(); ++k) message += (k ? ", " : "") + folders[k].string();
    if (folders.empty()) message += "no folder";
    message += ".";
  }
  throw RunError(message);
}

std::vector<Value> Interpreter::call_file(const std::filesystem::path& path, const std::string& name,
                                          const std::vector<Value>& args, int nlhs) {
  const std::shared_ptr<const CodeFile> file = workspace_.read_code_file(path);  // kept while it runs
  try {
    if (file->main != nullptr) return call_function(*file->main, args, nlhs, file);
    if (!args.empty()) throw RunError(name, name + " is a script, which takes no arguments.");
    if (nlhs > 0) throw RunError(name, name + " is a script, which gives no results.");
    for (const auto& f : file->program.functions) workspace_.functions[f->name] = f;
    const Flow flow = execute_block(file->program.statements);
    if (flow == Flow::break_loop || flow == Flow::continue_loop)
      throw RunError(std::string(flow == Flow::break_loop ? "break" : "continue") + " stands only inside a loop.");
    return {};
  } catch (RunError& error) {
    error.leave_file(file->shown_name);
    throw;
  }
}

std::vector<Value> Interpreter::call_function(const FunctionDefinition& f, const std::vector<Value>& args, int nlhs,
                                              std::shared_ptr<const CodeFile> file) {
  const bool any_inputs = !f.inputs.empty() && f.inputs.back() == "varargin";
  const bool any_outputs = !f.outputs.empty() && f.outputs.back() == "varargout";
  const std::size_t named_inputs = f.inputs.size() - (any_inputs ? 1 : 0);
  const std::size_t named_outputs = f.outputs.size() - (any_outputs ? 1 : 0);
  if (args.size() > named_inputs && !any_inputs) throw RunError(f.name, "Too many input arguments.");
  if (static_cast<std::size_t>(nlhs) > named_outputs && !any_outputs)
    throw RunError(f.name, "Too many output arguments.");
  Frame frame;
  frame.function = &f;
  frame.file = std::move(file);
  frame.inputs = static_cast<int>(args.size());
  frame.outputs = nlhs;
  for (std::size_t k = 0; k < std::min(args.size(), named_inputs); ++k)
    if (!f.inputs[k].empty()) frame.variables[f.inputs[k]] = args[k];
  if (any_inputs) {
    const std::size_t rest = args.size() > named_inputs ? args.size() - named_inputs : 0;
    const std::size_t dims[2] = {1, rest};
    ArrayPtr list = make_array(mxCELL_CLASS, dims);
    for (std::size_t k = 0; k < rest; ++k) mxSetCell_730(list.get(), k, mxDuplicateArray(args[named_inputs + k].get()));
    frame.variables["varargin"] = share(std::move(list));
  }
  const StackedFrame stacked(workspace_.frames, std::move(frame), f.name);
  const Flow flow = execute_block(f.body);
  if (flow == Flow::break_loop || flow == Flow::continue_loop)
    throw RunError(f.name,
                   std::string(flow == Flow::break_loop ? "break" : "continue") + " stands only inside a loop.");
  Variables& vars = workspace_.variables();
  std::vector<Value> results;
  const std::size_t wanted = static_cast<std::size_t>(std::max(nlhs, 1));
  for (std::size_t k = 0; k < std::min(wanted, named_outputs); ++k) {
    auto found = vars.find(f.outputs[k]);
    if (found == vars.end()) {
      if (nlhs == 0 && k == 0) return results;  // no answer to show
      throw RunError(f.name, "The output '" + f.outputs[k] + "' was not set.");
    }
    results.push_back(found->second);
  }
  if (results.size() < wanted && any_outputs) {
    auto found = vars.find("varargout");
    if (found != vars.end() && mxGetClassID(found->second.get()) == mxCELL_CLASS) {
      std::vector<Value> extra = cell_elements(found->second, {{true, nullptr}});
      for (std::size_t k = 0; k < extra.size() && results.size() < wanted; ++k) results.push_back(extra[k]);
    }
    if (results.size() < static_cast<std::size_t>(nlhs)) throw RunError(f.name, "Too many output arguments.");
  }
  return results;
}

std::vector<Value> Interpreter::call_handle(const FunctionHandle& h, const std::vector<Value>& args, int nlhs) {
  if (h.body == nullptr) {
    if (h.file != nullptr)
      if (auto local = h.file->locals.find(h.name); local != h.file->locals.end())
        return call_function(*local->second, args, nlhs, h.file);
    return call(h.name, args, nlhs);
  }
  const std::string shown = handle_text(h);
  if (args.size() > h.parameters.size()) throw RunError(shown, "Too many input arguments.");
  Frame frame;
  frame.variables = h.captured;
  frame.file = h.file;
  frame.inputs = static_cast<int>(args.size());
  frame.outputs = nlhs;
  for (std::size_t k = 0; k < args.size(); ++k)
    if (!h.parameters[k].empty()) frame.variables[h.parameters[k]] = args[k];
  const StackedFrame stacked(workspace_.frames, std::move(frame), shown);
  // A body that is a call gives what the call gives (nothing, for a call with no answer).
  const Expr& body = *h.body;
  if (!is_call(body) && nlhs > 1) throw RunError(shown, "Too many output arguments.");
  if (is_call(body))
    return call(called_name(body), body.kind == ExprKind::name ? std::vector<Value>{} : arguments(body.steps[0].args),
                nlhs);
  return {evaluate(body)};
}

std::vector<Value> Interpreter::call_builtin(const std::string& name, const std::vector<Value>& args, int nlhs) {
  const BuiltinEntry* entry = find_builtin(name);
  refuse_outputs(name, nlhs, entry->outputs);
  std::vector<Value> results;
  try {
    results = entry->function(workspace_, args, nlhs);
  } catch (const RunError& error) {
    if (error.interrupted() || dynamic_cast<const ScriptError*>(&error) != nullptr) throw;
    RunError named(error.origin().empty() ? name : error.origin(), error.what(), error.identifier());
    named.set_line(error.line());  // where it arose, inside a function feval or cellfun ran
    throw named;
  } catch (const CallError& error) {
    throw RunError(name, plain_message(error), error.identifier());
  } catch (const PluginError& error) {
    throw RunError(name, error.what(), error.identifier());
  }
  if (results.size() < static_cast<std::size_t>(nlhs)) throw RunError(name, "Too many output arguments.");
  return results;
}

// Host functions have a plug-in's entry shape; outside a plug-in call what
// they create belongs to the host, so each result is owned at once.
std::vector<Value> Interpreter::call_host_function(const std::string& name, const std::vector<Value>& args, int nlhs) {
  const HostFunctionEntry entry = *find_host_function(name);  // a copy: the function may register others
  refuse_outputs(name, nlhs, entry.outputs);
  refuse_handles(name, args);
  std::vector<mxArray*> slots(static_cast<std::size_t>(std::max(nlhs, 1)), nullptr);
  std::vector<mxArray*> handles;
  for (const Value& a : args) handles.push_back(const_cast<mxArray*>(a.get()));  // read, never changed
  try {
    entry.function(nlhs, slots.data(), static_cast<int>(handles.size()), handles.data());
  } catch (const CallError& error) {
    for (mxArray* r : slots) destroy_host_array(r);
    throw RunError(name, plain_message(error), error.identifier());
  }
  std::vector<Value> results;
  for (mxArray* r : slots)
    if (r != nullptr) results.push_back(share(ArrayPtr(r)));
  if (results.size() < static_cast<std::size_t>(nlhs)) throw RunError(name, "Too many output arguments.");
  return results;
}

std::vector<Value> Interpreter::call_plugin(const std::string& name, const std::vector<Value>& args, int nlhs) {
  std::vector<const mxArray*> handles;
  for (const Value& a : args) handles.push_back(a.get());
  std::vector<Value> results;
  callback_error_.reset();
  try {
    for (ArrayPtr& r : workspace_.loader.call(name, nlhs, handles)) results.push_back(share(std::move(r)));
  } catch (const PluginError& error) {
    // Ctrl-C that stopped the plug-in stops the statement too: no catch takes it.
    if (std::string_view(error.what()) == kInterruptedMessage) throw Interrupted(error.plugin());
    RunError failed(error.plugin(), error.what(), error.identifier());
    // The error of a function it called back, passed on: the line is that function's.
    if (callback_error_ && error.signal() == 0 && callback_error_->message == error.what() &&
        callback_error_->identifier == error.identifier())
      failed.set_line(callback_error_->line);
    callback_error_.reset();
    throw failed;
  }
  // A Ctrl-C the plug-in did not see (it made no call into the host after
  // it) stops the statement here: its results are dropped.
  stop_if_interrupted();
  if (results.size() < static_cast<std::size_t>(nlhs)) throw RunError(name, "Too many output arguments.");
  return results;
}

// ---- assignment ----

void Interpreter::assign(const Target& t, const Value& v, bool deleting) {
  if (t.steps.empty()) {
    if (auto shared = workspace_.frame().shared.find(t.name); shared != workspace_.frame().shared.end())
      workspace_.shared_store(shared->second)[t.name] = v;
    workspace_.variables()[t.name] = v;
    return;
  }
  auto found = workspace_.variables().find(t.name);
  Value old = found == workspace_.variables().end() ? nullptr : found->second;
  std::vector<TargetStep> path = read_target(t.steps, old);
  // The index expressions have run (and may have changed the workspace).
  // Nothing runs from here on: the variable is taken out while it changes,
  // so that old is the only reference and a write in bounds needs no copy;
  // a failed write leaves old as it was, and it is put back.
  found = workspace_.variables().find(t.name);
  const bool taken = found != workspace_.variables().end() && found->second == old && old != nullptr;
  if (taken) found->second.reset();
  try {
    Value updated = store(std::move(old), t.steps, path, 0, v, deleting);
    if (auto shared = workspace_.frame().shared.find(t.name); shared != workspace_.frame().shared.end())
      workspace_.shared_store(shared->second)[t.name] = updated;
    workspace_.variables()[t.name] = std::move(updated);
  } catch (...) {
    if (taken) workspace_.variables()[t.name] = std::move(old);
    throw;
  }
}

std::vector<Interpreter::TargetStep> Interpreter::read_target(const std::vector<Step>& steps, const Value& variable) {
  std::vector<TargetStep> path(steps.size());
  Value base = variable;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const Step& step = steps[k];
    TargetStep& at = path[k];
    const bool last = k + 1 == steps.size();
    switch (step.kind) {
      case StepKind::paren:
        at.subscripts = subscripts(step, base.get());
        if (!last && base != nullptr) {
          try {
            at.part = index(base, at.subscripts);
          } catch (const RunError&) {
            at.part = nullptr;  // past the end: the part is made
          }
        }
        break;
      case StepKind::brace:
        at.subscripts = subscripts(step, base.get());
        if (!last && base != nullptr && mxGetClassID(base.get()) == mxCELL_CLASS) {
          try {
            at.part = cell_element(base, at.subscripts);
          } catch (const RunError&) {
            at.part = nullptr;
          }
        }
        break;
      case StepKind::field:
      case StepKind::dynamic_field:
        at.field = step.kind == StepKind::field ? step.field : field_name(evaluate(*step.args[0]));
        if (!last && has_field(base, at.field)) at.part = field_of(base, at.field);
        break;
    }
    if (!last) base = at.part;
  }
  return path;
}

Value Interpreter::store(Value&& base, const std::vector<Step>& steps, std::vector<TargetStep>& path, std::size_t k,
                         const Value& v, bool deleting) {
  TargetStep& at = path[k];
  const bool last = k + 1 == steps.size();
  Value inner = last ? (deleting ? empty_double() : v) : nullptr;
  if (!last) {
    inner = store(std::move(at.part), steps, path, k + 1, v, deleting);
    at.part.reset();  // may share base's ownership, which a write in place needs alone
  }
  if (base && is_function_handle(base.get()) && steps[k].kind == StepKind::paren)
    throw RunError("A function handle is called with (...); no part of it can be assigned or deleted.");
  switch (steps[k].kind) {
    case StepKind::paren:
      if (last && deleting) return delete_part(base, at.subscripts);
      return assign_part(std::move(base), at.subscripts, inner);
    case StepKind::brace: return assign_cell_element(std::move(base), at.subscripts, inner);
    case StepKind::field:
    case StepKind::dynamic_field: return with_field(base, at.field, inner);
  }
  throw RunError("This part cannot be assigned.");
}

// ---- completion ----

std::vector<std::string> Interpreter::completions(std::string_view prefix) const {
  std::set<std::string> names;
  auto offer = [&](std::string_view name) {
    if (name.substr(0, prefix.size()) == prefix) names.emplace(name);
  };
  // "s.f" or "s.inner.f": the fields of the struct the part before the last dot names.
  if (const std::size_t dot = prefix.rfind('.'); dot != std::string_view::npos) {
    std::string_view path = prefix.substr(0, dot);
    const std::size_t first_dot = path.find('.');
    const auto found = workspace_.frames.back().variables.find(std::string(path.substr(0, first_dot)));
    if (found == workspace_.frames.back().variables.end()) return {};
    const mxArray* s = found->second.get();
    for (std::size_t at = first_dot; at != std::string_view::npos && s != nullptr;) {
      const std::size_t next = path.find('.', at + 1);
      const std::string field(path.substr(at + 1, next == std::string_view::npos ? next : next - at - 1));
      s = mxGetClassID(s) == mxSTRUCT_CLASS && mxGetNumberOfElements(s) == 1 ? mxGetField_730(s, 0, field.c_str())
                                                                             : nullptr;
      at = next;
    }
    if (s == nullptr || mxGetClassID(s) != mxSTRUCT_CLASS) return {};
    for (int f = 0; f < mxGetNumberOfFields(s); ++f) offer(std::string(path) + "." + mxGetFieldNameByNumber(s, f));
    return {names.begin(), names.end()};
  }
  for (const VisibleName& visible : visible_names(workspace_)) offer(visible.name);
  return {names.begin(), names.end()};
}

}  // namespace mexhost::lang
