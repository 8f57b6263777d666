// Calls by name: feval, and cellfun and arrayfun over the elements of
// cells and arrays, the function named as text.
#include <string>
#include <vector>

#include "builtins.h"
#include "errors.h"
#include "fields.h"

namespace mexhost::lang {

namespace {

// Refuses anything but a char array; the caller's name goes into the message only.
std::string function_name(const Value& v, const char* caller) {
  if (mxGetClassID(v.get()) != mxCHAR_CLASS)
    throw RunError(std::string(caller) + " takes the function's name as text; function handles are not supported yet.");
  return text_of(v.get());
}

// feval(name, args...): the function called with the arguments.
std::vector<Value> feval(Workspace& ws, std::span<const Value> args, int nlhs) {
  // The largest std::size_t stands for no upper limit on the count.
  check_arg_count(args, 1, static_cast<std::size_t>(-1));
  const std::string name = function_name(args[0], "feval");
  // The name itself is dropped from the arguments and nlhs is passed on as it came; an error in
  // the function called reaches feval's caller unchanged.
  return ws.call_by_name(name, std::vector<Value>(args.begin() + 1, args.end()), nlhs);
}

// The options after the data: 'UniformOutput' and 'ErrorHandler'.
struct MapOptions {
  bool uniform = true;
  // Empty means no handler: an error in the function then ends the whole call.
  std::string error_handler;
};

// Element i of x as a value of its own: a cell's content, or a 1-by-1 part.
Value element(const mxArray* x, std::size_t i, bool cell) {
  if (cell) {
    // A cell element never set is null, and the function gets an empty double for it. Any other is
    // duplicated, because the ArrayPtr owns what it holds while x keeps its own content.
    const mxArray* e = mxGetCell_730(x, i);
    return e == nullptr ? empty_double() : share(ArrayPtr(mxDuplicateArray(e)));
  }
  const std::size_t one[2] = {1, 1};
  // The part is complex whenever x is, so that it has room for an imaginary part.
  ArrayPtr part = make_like(x, one, mxIsComplex(x));
  copy_element(x, i, part.get(), 0);
  return share(std::move(part));
}

// cellfun and arrayfun: the function applied to the elements at each place
// of the inputs (all of one size); with uniform output, each result must be
// one number, logical or character, and they form arrays of the inputs' size.
template <bool cells>
std::vector<Value> map_elements(Workspace& ws, std::span<const Value> args, int nlhs) {
  const char* caller = cells ? "cellfun" : "arrayfun";
  check_arg_count(args, 2, static_cast<std::size_t>(-1));
  const std::string name = function_name(args[0], caller);
  std::size_t end = args.size();
  MapOptions options;
  // Options are taken in pairs from the end, and stopping below 4 keeps the name and one input.
  // For cellfun('f', C, 'UniformOutput', false), end goes from 4 to 2 and C is the one input. Text
  // that names no option ends the loop and stays an input, as arrayfun may go over text. If an
  // option is given twice, the leftmost is read last and wins.
  while (end >= 4 && mxGetClassID(args[end - 2].get()) == mxCHAR_CLASS) {
    const std::string option = text_of(args[end - 2].get());
    if (option == "UniformOutput")
      options.uniform = real_scalar_of(args[end - 1].get(), "UniformOutput") != 0;
    else if (option == "ErrorHandler")
      options.error_handler = function_name(args[end - 1], caller);
    else
      break;
    end -= 2;
  }
  std::vector<Value> inputs(args.begin() + 1, args.begin() + static_cast<std::ptrdiff_t>(end));
  if (inputs.empty()) throw RunError(std::string(caller) + " needs something to go over.");
  // Equal dimensions are what let one index i serve all the inputs below.
  for (const Value& in : inputs) {
    if (cells && mxGetClassID(in.get()) != mxCELL_CLASS)
      throw RunError(std::string("cellfun goes over cells; this is a ") + class_name_of(in.get()) + " value.");
    if (dims_of(in.get()) != dims_of(inputs[0].get()))
      throw RunError(std::string(caller) + " needs inputs of one size: " + shape_text(inputs[0].get()) + " and " +
                     shape_text(in.get()) + ".");
  }
  // One result is asked of the function even when the caller wants none.
  const std::size_t outputs = static_cast<std::size_t>(std::max(nlhs, 1));
  const std::size_t n = mxGetNumberOfElements(inputs[0].get());
  Dims dims = dims_of(inputs[0].get());
  // Each stays null until the first element's result shows which class to make.
  std::vector<ArrayPtr> results(outputs);
  InterruptPoll poll;
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<Value> these;
    // Kept outside the try block, since the error handler gets the same elements.
    for (const Value& in : inputs) these.push_back(element(in.get(), i, cells));
    std::vector<Value> got;
    try {
      got = ws.call_by_name(name, these, static_cast<int>(outputs));
    } catch (const RunError& error) {
      // An interrupt is passed on even when there is a handler, so that a handler cannot keep the
      // loop going.
      if (error.interrupted() || options.error_handler.empty()) throw;
      const char* fields[] = {"message", "identifier", "index"};
      ArrayPtr info(mxCreateStructMatrix_730(1, 1, 3, fields));
      mxSetFieldByNumber_730(info.get(), 0, 0, mxCreateString(error.what()));
      mxSetFieldByNumber_730(info.get(), 0, 1, mxCreateString(error.identifier().c_str()));
      // The index counts from 1, so the first element, i = 0, is reported as 1.
      mxSetFieldByNumber_730(info.get(), 0, 2, mxCreateDoubleScalar(static_cast<double>(i + 1)));
      these.insert(these.begin(), share(std::move(info)));
      // The handler is called as handler(info, elements...) and its results take the place of the
      // missing ones. An error it throws is not caught here and ends the call.
      got = ws.call_by_name(options.error_handler, these, static_cast<int>(outputs));
    }
    if (got.size() < outputs)
      throw RunError(name + " gave " + std::to_string(got.size()) + " of the results asked for.");
    for (std::size_t k = 0; k < outputs; ++k) {
      const mxArray* r = got[k].get();
      if (!options.uniform) {
        if (!results[k]) results[k] = make_array(mxCELL_CLASS, dims);
        // r still belongs to got, so the cell is given a copy of its own.
        mxSetCell_730(results[k].get(), i, mxDuplicateArray(r));
        continue;
      }
      if (!is_numeric_like(mxGetClassID(r)) || mxGetNumberOfElements(r) != 1)
        throw RunError("The result at " + std::to_string(i + 1) + " is not one value; give 'UniformOutput', false.");
      // The first result fixes the class for all later ones: a logical after a double is refused
      // below. The array starts out real.
      if (!results[k]) results[k] = make_like(r, dims, false);
      if (mxGetClassID(results[k].get()) != mxGetClassID(r))
        throw RunError("The results are of different classes; give 'UniformOutput', false.");
      // The first complex result makes the whole array complex. With results 1, 2 and 3+4i, this
      // happens at i = 2: elements 0 and 1 are copied over, then element 2 is set.
      if (mxIsComplex(r) && !mxIsComplex(results[k].get())) {
        ArrayPtr widened = make_like(results[k].get(), dims, true);
        for (std::size_t j = 0; j < i; ++j) copy_element(results[k].get(), j, widened.get(), j);
        results[k] = std::move(widened);
      }
      set_element(results[k].get(), i, real_at(r, 0), imag_at(r, 0));
    }
    poll.tick();
  }
  std::vector<Value> out;
  // A result still null means there were no elements: a 0-by-3 cell gives a 0-by-3 double, or a
  // 0-by-3 cell without uniform output.
  for (ArrayPtr& r : results)
    out.push_back(r ? share(std::move(r)) : share(make_array(options.uniform ? mxDOUBLE_CLASS : mxCELL_CLASS, dims)));
  return out;
}

constexpr BuiltinEntry kEntries[] = {
    {"feval", feval, kManyOutputs, "feval(name, args...): the function named called with the arguments"},
    {"cellfun", map_elements<true>, kManyOutputs,
     "cellfun(name, C, ...), ..., 'UniformOutput', false), ..., 'ErrorHandler', name): the function on each element"},
    {"arrayfun", map_elements<false>, kManyOutputs,
     "arrayfun(name, A, ...), ..., 'UniformOutput', false), ..., 'ErrorHandler', name): the function on each element"},
};

}  // namespace

std::span<const BuiltinEntry> function_call_builtins() { return kEntries; }

}  // namespace mexhost::lang
