// Calls of functions given as handles or named as text: feval, cellfun and
// arrayfun over the elements of cells and arrays; func2str and str2func.
#include <string>
#include <vector>

#include "builtins.h"
#include "errors.h"
#include "fields.h"
#include "function_handles.h"
#include "parser.h"
#include "plugin_path.h"

namespace mexhost::lang {

namespace {

// A function handle or a function's name, and the name errors give it.
const Value& function_given(const Value& v, const char* caller) {
  if (mxGetClassID(v.get()) != mxCHAR_CLASS && !is_function_handle(v.get()))
    throw RunError(std::string(caller) + " takes a function handle or a function's name as text; this is a " +
                   class_name_of(v.get()) + " value.");
  return v;
}

std::string shown_name(const Value& f) {
  const FunctionHandle* h = function_handle_of(f);
  return h != nullptr ? handle_text(*h) : text_of(f.get());
}

// feval(name, args...): the function called with the arguments.
std::vector<Value> feval(Workspace& ws, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 1, static_cast<std::size_t>(-1));
  return ws.call_value(function_given(args[0], "feval"), std::vector<Value>(args.begin() + 1, args.end()), nlhs);
}

// bsxfun(f, a, b): f of a and b with their dimensions of 1 stretched to
// match; the operators and element functions already pair arrays so, so f
// is called once with both.
std::vector<Value> bsxfun(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 3, 3);
  const Dims a = dims_of(args[1].get()), b = dims_of(args[2].get());
  for (std::size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
    const std::size_t x = k < a.size() ? a[k] : 1, y = k < b.size() ? b[k] : 1;
    if (x != y && x != 1 && y != 1)
      throw RunError("bsxfun needs sizes that agree or are 1 in each dimension: " + shape_text(args[1].get()) +
                     " and " + shape_text(args[2].get()) + ".");
  }
  return ws.call_value(function_given(args[0], "bsxfun"), {args[1], args[2]}, 1);
}

// The options after the data: 'UniformOutput' and 'ErrorHandler'.
struct MapOptions {
  bool uniform = true;
  Value error_handler;
};

// Element i of x as a value of its own: a cell's content, or a 1-by-1 part.
Value element(const mxArray* x, std::size_t i, bool cell) {
  if (cell) {
    const mxArray* e = mxGetCell_730(x, i);
    return e == nullptr ? empty_double() : share(ArrayPtr(mxDuplicateArray(e)));
  }
  const std::size_t one[2] = {1, 1};
  ArrayPtr part = make_like(x, one, mxIsComplex(x));
  copy_element(x, i, part.get(), 0);
  return share(std::move(part));
}

// The options given last, as name and value pairs, into options; gives where
// the inputs end.
std::size_t read_options(std::span<const Value> args, const char* caller, MapOptions& options) {
  std::size_t end = args.size();
  while (end >= 4 && mxGetClassID(args[end - 2].get()) == mxCHAR_CLASS) {
    const std::string option = text_of(args[end - 2].get());
    if (option == "UniformOutput")
      options.uniform = real_scalar_of(args[end - 1].get(), "UniformOutput") != 0;
    else if (option == "ErrorHandler")
      options.error_handler = function_given(args[end - 1], caller);
    else
      break;
    end -= 2;
  }
  return end;
}

// Inputs to go over: at least one, all of one size; cells for cellfun.
void check_inputs(const std::vector<Value>& inputs, const char* caller, bool cells) {
  if (inputs.empty()) throw RunError(std::string(caller) + " needs something to go over.");
  for (const Value& in : inputs) {
    if (cells && mxGetClassID(in.get()) != mxCELL_CLASS)
      throw RunError(std::string("cellfun goes over cells; this is a ") + class_name_of(in.get()) + " value.");
    if (dims_of(in.get()) != dims_of(inputs[0].get()))
      throw RunError(std::string(caller) + " needs inputs of one size: " + shape_text(inputs[0].get()) + " and " +
                     shape_text(in.get()) + ".");
  }
}

// The function's results at place i (counted from 0) of the inputs; when it
// fails, the error handler's, given what failed and where first.
std::vector<Value> results_at(Workspace& ws, const Value& function, const MapOptions& options, std::vector<Value> these,
                              std::size_t i, std::size_t outputs) {
  try {
    return ws.call_value(function, these, static_cast<int>(outputs));
  } catch (const RunError& error) {
    if (error.interrupted() || !options.error_handler) throw;
    const char* fields[] = {"message", "identifier", "index"};
    ArrayPtr info(mxCreateStructMatrix_730(1, 1, 3, fields));
    mxSetFieldByNumber_730(info.get(), 0, 0, mxCreateString(error.what()));
    mxSetFieldByNumber_730(info.get(), 0, 1, mxCreateString(error.identifier().c_str()));
    mxSetFieldByNumber_730(info.get(), 0, 2, mxCreateDoubleScalar(static_cast<double>(i + 1)));
    these.insert(these.begin(), share(std::move(info)));
    return ws.call_value(options.error_handler, these, static_cast<int>(outputs));
  }
}

// Puts r at place i of result (made on the first result, of dims): as a
// cell's element, or with uniform output as one number of an array of r's
// class, made complex when r is the first complex one.
void keep_result(ArrayPtr& result, const mxArray* r, std::size_t i, const Dims& dims, bool uniform) {
  if (!uniform) {
    if (!result) result = make_array(mxCELL_CLASS, dims);
    mxSetCell_730(result.get(), i, mxDuplicateArray(r));
    return;
  }
  if (!is_numeric_like(mxGetClassID(r)) || mxGetNumberOfElements(r) != 1)
    throw RunError("The result at " + std::to_string(i + 1) + " is not one value; give 'UniformOutput', false.");
  if (!result) result = make_like(r, dims, false);
  if (mxGetClassID(result.get()) != mxGetClassID(r))
    throw RunError("The results are of different classes; give 'UniformOutput', false.");
  if (mxIsComplex(r) && !mxIsComplex(result.get())) {
    ArrayPtr widened = make_like(result.get(), dims, true);
    for (std::size_t j = 0; j < i; ++j) copy_element(result.get(), j, widened.get(), j);
    result = std::move(widened);
  }
  set_element(result.get(), i, real_at(r, 0), imag_at(r, 0));
}

// cellfun and arrayfun: the function applied to the elements at each place
// of the inputs (all of one size); with uniform output, each result must be
// one number, logical or character, and they form arrays of the inputs' size.
template <bool cells>
std::vector<Value> map_elements(Workspace& ws, std::span<const Value> args, int nlhs) {
  const char* caller = cells ? "cellfun" : "arrayfun";
  check_arg_count(args, 2, static_cast<std::size_t>(-1));
  const Value& function = function_given(args[0], caller);
  const std::string name = shown_name(function);
  MapOptions options;
  const std::size_t end = read_options(args, caller, options);
  std::vector<Value> inputs(args.begin() + 1, args.begin() + static_cast<std::ptrdiff_t>(end));
  check_inputs(inputs, caller, cells);
  const std::size_t outputs = static_cast<std::size_t>(std::max(nlhs, 1));
  const std::size_t n = mxGetNumberOfElements(inputs[0].get());
  Dims dims = dims_of(inputs[0].get());
  std::vector<ArrayPtr> results(outputs);
  InterruptPoll poll;
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<Value> these;
    for (const Value& in : inputs) these.push_back(element(in.get(), i, cells));
    const std::vector<Value> got = results_at(ws, function, options, std::move(these), i, outputs);
    if (got.size() < outputs)
      throw RunError(name + " gave " + std::to_string(got.size()) + " of the results asked for.");
    for (std::size_t k = 0; k < outputs; ++k) keep_result(results[k], got[k].get(), i, dims, options.uniform);
    poll.tick();
  }
  std::vector<Value> out;
  for (ArrayPtr& r : results)
    out.push_back(r ? share(std::move(r)) : share(make_array(options.uniform ? mxDOUBLE_CLASS : mxCELL_CLASS, dims)));
  return out;
}

// func2str(f): the handle's text, "sin" or "@(x)x.^2".
std::vector<Value> func2str(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const FunctionHandle* h = function_handle_of(args[0]);
  if (h == nullptr)
    throw RunError(std::string("func2str takes a function handle; this is a ") + class_name_of(args[0].get()) +
                   " value.");
  return {text_row(h->body ? h->text : h->name)};
}

// str2func('name') or str2func('@(x) ...'): the handle the text writes; an
// anonymous function made this way captures no values.
std::vector<Value> str2func(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  if (mxGetClassID(args[0].get()) != mxCHAR_CLASS)
    throw RunError(std::string("str2func takes text; this is a ") + class_name_of(args[0].get()) + " value.");
  const std::string text = text_of(args[0].get());
  auto h = std::make_shared<FunctionHandle>();
  if (!text.empty() && text[0] == '@') {
    Program p = parse(text);
    const bool one_handle = p.statements.size() == 1 && p.statements[0].kind == StatementKind::expression &&
                            p.statements[0].value->kind == ExprKind::anonymous;
    if (!one_handle) throw RunError("str2func takes a function's name or one anonymous function: '" + text + "'.");
    const Expr& e = *p.statements[0].value;
    h->parameters = e.parameters;
    h->body = e.body;
    h->text = e.text;
  } else {
    if (!is_module_name(text)) throw RunError("'" + text + "' is not a function name.");
    h->name = text;
  }
  return {make_function_handle(std::move(h))};
}

constexpr BuiltinEntry kEntries[] = {
    {"bsxfun", bsxfun, 1, "bsxfun(f, a, b): f of a and b, their dimensions of 1 stretched to match"},
    {"feval", feval, kManyOutputs, "feval(f, args...): the function (a handle or a name) called with the arguments"},
    {"func2str", func2str, 1, "func2str(f): the text of a function handle"},
    {"str2func", str2func, 1, "str2func(text): the function handle of a name or of '@(x) ...'"},
    {"cellfun", map_elements<true>, kManyOutputs,
     "cellfun(f, C, ...), ..., 'UniformOutput', false), ..., 'ErrorHandler', g): the function on each element"},
    {"arrayfun", map_elements<false>, kManyOutputs,
     "arrayfun(f, A, ...), ..., 'UniformOutput', false), ..., 'ErrorHandler', g): the function on each element"},
};

}  // namespace

std::span<const BuiltinEntry> function_call_builtins() { return kEntries; }

}  // namespace mexhost::lang
