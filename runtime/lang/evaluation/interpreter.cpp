// The interpreter as a whole: a run of source, the part of the stack it may
// use, the variables shared among frames. Its statements, expressions,
// calls and assignment targets each have a file of their own.
#include "interpreter.h"

#include <sys/resource.h>

#include <algorithm>
#include <functional>

#include "errors.h"
#include "function_handles.h"
#include "parser.h"

namespace mexhost::lang {

namespace {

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
  workspace_.evaluate_text = [this](const std::string& code, int nlhs) { return evaluate_text(code, nlhs); };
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

void Interpreter::refresh_shared() {
  Frame& frame = workspace_.frame();
  for (const auto& [name, owner] : frame.shared) {
    Variables& store = workspace_.shared_store(owner);
    auto it = store.find(name);
    if (it == store.end()) it = store.emplace(name, empty_double()).first;
    frame.variables[name] = it->second;
  }
}

}  // namespace mexhost::lang
