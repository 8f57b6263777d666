/*
 * Joins the separate tables of built-ins into one lookup by name, and turns call arguments into
 * sizes, text, classes and dimension numbers for them. The lookup index is built on first use and
 * keeps pointers into the tables, so these must outlive it. The argument helpers throw RunError on
 * input they refuse, so their callers get only checked values.
 */
#include "builtins.h"

#include <cmath>
#include <unordered_map>

#include "errors.h"
#include "file_names.h"

namespace mexhost::lang {

namespace {

// A group must be listed here for its functions to be found. The order matters if two groups share
// a name, since the earlier entry wins.
constexpr std::span<const BuiltinEntry> (*kGroups[])() = {
    class_builtins,         array_builtins,        query_builtins,         elementary_builtins,     reduction_builtins,
    statistics_builtins,    ordering_builtins,     matrix_builtins,        text_builtins,           string_builtins,
    regexp_builtins,        data_file_builtins,    text_file_builtins,     function_call_builtins,  error_builtins,
    operator_builtins,      sparse_builtins,       struct_builtins,        display_builtins,        workspace_builtins,
    help_builtins,          session_builtins,      run_builtins,           timer_builtins,          argument_builtins,
    constant_builtins,      layout_builtins,       set_builtins,           text_search_builtins,    cell_builtins,
    decomposition_builtins, polynomial_builtins,   eval_builtins,          system_builtins,         number_builtins,
    scanning_builtins,      sparse_maker_builtins, data_analysis_builtins, delimited_file_builtins,
};

}  // namespace

const BuiltinEntry* find_builtin(std::string_view name) {
  // Asked on every call a program makes: an index of the tables, made once.
  static const std::unordered_map<std::string_view, const BuiltinEntry*> index = [] {
    std::unordered_map<std::string_view, const BuiltinEntry*> entries;
    // emplace leaves an existing key alone, so the first entry of a name is the one found.
    for (auto group : kGroups)
      for (const BuiltinEntry& entry : group()) entries.emplace(entry.name, &entry);
    return entries;
  }();
  const auto found = index.find(name);
  return found == index.end() ? nullptr : found->second;
}

// Walks the tables and not the index, so a name held by two entries would appear twice.
std::vector<std::string_view> builtin_names() {
  std::vector<std::string_view> names;
  for (auto group : kGroups)
    for (const BuiltinEntry& entry : group()) names.push_back(entry.name);
  return names;
}

// Both bounds are inclusive; equal bounds demand an exact count.
void check_arg_count(std::span<const Value> args, std::size_t least, std::size_t most) {
  if (args.size() < least) throw RunError("Not enough input arguments.");
  if (args.size() > most) throw RunError("Too many input arguments.");
}

namespace {

// The whole-number test comes before the sign test, so -3 gives 0 but -0.5 is an error.
std::size_t size_value(long double v) {
  if (std::isnan(v) || std::isinf(v) || v != std::floor(v)) throw RunError("Sizes must be whole numbers.");
  // From 2^64 on a size does not fit, and converting it would be undefined.
  if (v >= 0x1p64L) throw RunError("Requested array is too large.");
  return v < 0 ? 0 : static_cast<std::size_t>(v);
}

}  // namespace

Dims size_arguments(std::span<const Value> args) {
  for (const Value& a : args)
    if (!is_numeric_like(mxGetClassID(a.get())) || mxIsComplex(a.get())) throw RunError("Sizes must be real numbers.");
  // No sizes give 1 by 1, a single number 3 gives 3 by 3, and the list [2 3] gives 2 by 3. With
  // several arguments each must be one number, so a list among them is refused.
  if (args.empty()) return {1, 1};
  if (args.size() == 1) {
    const mxArray* a = args[0].get();
    const std::size_t n = mxGetNumberOfElements(a);
    if (n == 1) {
      std::size_t side = size_value(real_at(a, 0));
      return {side, side};
    }
    if (!is_vector(a)) throw RunError("A size list must be a row of numbers.");
    Dims dims;
    for (std::size_t i = 0; i < n; ++i) dims.push_back(size_value(real_at(a, i)));
    return dims;
  }
  Dims dims;
  for (const Value& a : args) {
    if (!is_scalar(a.get())) throw RunError("Each size must be one number.");
    dims.push_back(size_value(real_at(a.get(), 0)));
  }
  return dims;
}

// what opens the error message, so it should read as the start of a sentence.
std::string text_argument(const Value& v, const std::string& what) {
  if (mxGetClassID(v.get()) != mxCHAR_CLASS) throw RunError(what + " must be text.");
  return text_of(v.get());
}

std::string file_name_argument(const Value& v, const std::string& what) {
  return file_name_bytes(text_argument(v, what));
}

std::size_t dimension_argument(const Value& v) {
  double k = real_scalar_of(v.get(), "The dimension");
  // Written as !(k >= 1) so that NaN fails too. The upper bound keeps the conversion below in
  // range; dimension 2 gives index 1.
  if (!(k >= 1) || k != std::floor(k) || k > 1e9) throw RunError("The dimension must be a whole number from 1.");
  return static_cast<std::size_t>(k) - 1;
}

Value filled_array(std::span<const Value> args, long double value) {
  mxClassID c = mxDOUBLE_CLASS;
  // The class name is cut off before the sizes are read, so 'int8' alone gives a 1 by 1 int8
  // array. Only this function's view of the arguments shrinks.
  if (!args.empty() && mxGetClassID(args.back().get()) == mxCHAR_CLASS) {
    c = class_named(args.back().get());
    args = args.first(args.size() - 1);
  }
  Dims dims = size_arguments(args);
  ArrayPtr out = make_array(c, dims);
  // For 0 the loop is skipped, which relies on make_array giving zeroed elements. NaN compares
  // unequal to 0, so it is filled in.
  if (value != 0) {
    const std::size_t n = mxGetNumberOfElements(out.get());
    InterruptPoll poll;
    for (std::size_t i = 0; i < n; ++i) {
      set_element(out.get(), i, value);
      poll.tick();
    }
  }
  return share(std::move(out));
}

mxClassID class_named(const mxArray* text) {
  if (mxGetClassID(text) != mxCHAR_CLASS) throw RunError("A class name must be text.");
  const std::string name = text_of(text);
  // The match is exact and case-sensitive. Classes outside this list, such as char and cell, end
  // in the error below.
  for (mxClassID c : {mxDOUBLE_CLASS, mxSINGLE_CLASS, mxINT8_CLASS, mxUINT8_CLASS, mxINT16_CLASS, mxUINT16_CLASS,
                      mxINT32_CLASS, mxUINT32_CLASS, mxINT64_CLASS, mxUINT64_CLASS, mxLOGICAL_CLASS})
    if (name == class_name(c)) return c;
  throw RunError("Unknown class '" + name + "'.");
}

}  // namespace mexhost::lang
