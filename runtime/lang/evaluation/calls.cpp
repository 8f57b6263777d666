// Calls: of a name, as the resolver decided what it is, and of each kind of
// function: defined in the session or a file, a code file, a handle, a
// built-in, a host function, a plug-in.
#include "interpreter.h"

#include <algorithm>
#include <string_view>

#include "builtins.h"
#include "errors.h"
#include "expression_shapes.h"
#include "function_handles.h"
#include "indexing.h"
#include "mex_host.h"
#include "mx_host.h"
#include "plugin_error.h"
#include "statement_errors.h"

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

}  // namespace

std::vector<Value> Interpreter::call(const std::string& name, const std::vector<Value>& args, int nlhs) {
  return call(resolve_function(workspace_, name), name, args, nlhs);
}

std::vector<Value> Interpreter::call(const Meaning& meaning, const std::string& name, const std::vector<Value>& args,
                                     int nlhs) {
  switch (meaning.kind) {
    case NameKind::variable:
    case NameKind::unknown: break;
    case NameKind::function: {
      const FunctionDefinition& f = *meaning.function;  // the meaning keeps it while it runs
      if (meaning.local_to != nullptr) return call_function(f, args, nlhs, meaning.local_to);
      if (workspace_.frame().file == nullptr) return call_function(f, args, nlhs);
      try {
        return call_function(f, args, nlhs);
      } catch (RunError& error) {
        error.leave_session_function();
        throw;
      }
    }
    case NameKind::builtin: return call_builtin(*meaning.builtin, args, nlhs);
    case NameKind::host_function: return call_host_function(*meaning.host_function, args, nlhs);
    case NameKind::plugin: return call_plugin(name, meaning.file, args, nlhs);
    case NameKind::file: return call_file(meaning.file, name, args, nlhs);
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

std::vector<Value> Interpreter::call_builtin(const BuiltinEntry& entry, const std::vector<Value>& args, int nlhs) {
  const std::string name(entry.name);
  refuse_outputs(name, nlhs, entry.outputs);
  std::vector<Value> results;
  try {
    results = entry.function(workspace_, args, nlhs);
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
std::vector<Value> Interpreter::call_host_function(const HostFunctionEntry& entry, const std::vector<Value>& args,
                                                   int nlhs) {
  const std::string& name = entry.name;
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

std::vector<Value> Interpreter::call_plugin(const std::string& name, const std::filesystem::path& file,
                                            const std::vector<Value>& args, int nlhs) {
  std::vector<const mxArray*> handles;
  for (const Value& a : args) handles.push_back(a.get());
  std::vector<Value> results;
  callback_error_.reset();
  try {
    for (ArrayPtr& r : workspace_.loader.call(name, file, nlhs, handles)) results.push_back(share(std::move(r)));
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

}  // namespace mexhost::lang
