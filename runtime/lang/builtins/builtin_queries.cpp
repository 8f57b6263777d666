// Questions about values: sizes, classes, equality, and what a name is.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "builtins.h"
#include "errors.h"
#include "file_names.h"
#include "function_handles.h"
#include "mex_host.h"
#include "name_resolver.h"

namespace mexhost::lang {

namespace {

// Builds the 1-by-n double row that size returns when at most one output is asked for; a 2-by-3
// array gives [2 3].
Value row_of(const Dims& values) {
  ArrayPtr out(mxCreateDoubleMatrix_730(1, values.size(), mxREAL));
  for (std::size_t i = 0; i < values.size(); ++i) mxGetPr(out.get())[i] = static_cast<double>(values[i]);
  return share(std::move(out));
}

// size(x): the dimensions as a row; size(x, k): dimension k; [m, n, ...] =
// size(x): one each, the last holding the product of those left over.
std::vector<Value> size(Workspace&, std::span<const Value> args, int nlhs) {
  // The forms are told apart by the argument count first and by nlhs second, so size(x, k) gives
  // one number however many outputs the caller wants.
  check_arg_count(args, 1, 2);
  Dims dims = dims_of(args[0].get());
  if (args.size() == 2) {
    double k = real_scalar_of(args[1].get(), "The dimension");
    // The test is written as !(k >= 1) so that NaN, for which every comparison is false, is
    // refused here. Inf passes, since it equals its own floor, and is answered by the comparison
    // with the dimension count below.
    if (!(k >= 1) || k != std::floor(k)) throw RunError("The dimension must be a whole number from 1.");
    // Compared as a double: a dimension past every size_t (1e20, Inf) is 1 too.
    if (k > static_cast<double>(dims.size())) return {double_scalar(1.0)};
    // The cast comes only after k is known to lie between 1 and the number of dimensions, so it
    // cannot overflow, and k - 1 is a valid index.
    return {double_scalar(static_cast<double>(dims[static_cast<std::size_t>(k) - 1]))};
  }
  // nlhs is 0 when the caller names no output, and that still gives the row.
  if (nlhs <= 1) return {row_of(dims)};
  std::vector<Value> results;
  const auto wanted = static_cast<std::size_t>(nlhs);
  for (std::size_t k = 0; k < wanted; ++k) {
    // Outputs past the last dimension are 1, so four outputs for a 2-by-3 array are 2, 3, 1, 1.
    std::size_t d = k < dims.size() ? dims[k] : 1;
    // Only the last output takes in the dimensions left over, so the product of all the outputs
    // stays the number of elements. For a 2-by-3-by-4 array, [m, n] gives 2 and 3 * 4 = 12.
    if (k + 1 == wanted)
      for (std::size_t j = k + 1; j < dims.size(); ++j) d *= dims[j];
    results.push_back(double_scalar(static_cast<double>(d)));
  }
  return results;
}

std::vector<Value> numel(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  return {double_scalar(static_cast<double>(mxGetNumberOfElements(args[0].get())))};
}

std::vector<Value> length(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const mxArray* a = args[0].get();
  // An empty array has length 0 even when another dimension is larger: a 0-by-5 array gives 0, not
  // the 5 that the maximum below would find.
  if (mxGetNumberOfElements(a) == 0) return {double_scalar(0)};
  Dims dims = dims_of(a);
  return {double_scalar(static_cast<double>(*std::max_element(dims.begin(), dims.end())))};
}

std::vector<Value> ndims(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  return {double_scalar(static_cast<double>(mxGetNumberOfDimensions_730(args[0].get())))};
}

std::vector<Value> isempty(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  return {logical_scalar(mxGetNumberOfElements(args[0].get()) == 0)};
}

// isrow, iscolumn, isvector, isscalar: of two dimensions, and 1 in the one that must be.
enum class Shape { row, column, vector, scalar };

template <Shape shape>
std::vector<Value> is_shape(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const mxArray* a = args[0].get();
  // mxGetN gives the product of every dimension after the first, so a 1-by-1-by-5 array has m = 1
  // and n = 5 and would look like a row. The test for exactly two dimensions rules that out.
  const bool two = mxGetNumberOfDimensions_730(a) == 2;
  const std::size_t m = mxGetM(a), n = mxGetN(a);
  bool result = false;
  switch (shape) {
    case Shape::row: result = two && m == 1; break;
    case Shape::column: result = two && n == 1; break;
    // A scalar passes as a vector too, and so do the empty shapes 1-by-0 and 0-by-1, because only
    // one of the two sizes has to be 1.
    case Shape::vector: result = two && (m == 1 || n == 1); break;
    case Shape::scalar: result = two && m == 1 && n == 1; break;
  }
  return {logical_scalar(result)};
}

// The class is a template argument, so each instantiation has the plain signature the table of
// entries needs and carries its class with it.
template <mxClassID c>
std::vector<Value> is_class(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  return {logical_scalar(mxGetClassID(args[0].get()) == c)};
}

// Relies on the order of mxClassID, where double, single and the eight integer classes are
// consecutive. Logical and char come before double, so neither counts as numeric.
bool numeric_class(mxClassID c) { return c >= mxDOUBLE_CLASS && c <= mxUINT64_CLASS; }

std::vector<Value> isnumeric(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  return {logical_scalar(numeric_class(mxGetClassID(args[0].get())))};
}

std::vector<Value> isreal(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const mxClassID c = mxGetClassID(args[0].get());
  // Looks at whether imaginary storage exists, not at its contents, so a complex array whose
  // imaginary parts are all zero is not real. Char and logical arrays are real; cells and structs
  // never are.
  return {logical_scalar(c != mxCELL_CLASS && c != mxSTRUCT_CLASS && !mxIsComplex(args[0].get()))};
}

std::vector<Value> isa(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  const std::string name = text_argument(args[1], "The class name");
  const mxClassID c = mxGetClassID(args[0].get());
  // The exact class name is tried first, and the three kind names then replace that answer. An
  // int8 value is 'int8' by this line, and both 'numeric' and 'integer' by the later ones.
  bool result = name == class_name(c);
  if (name == "numeric") result = numeric_class(c);
  if (name == "float") result = c == mxDOUBLE_CLASS || c == mxSINGLE_CLASS;
  if (name == "integer") result = is_integer_class(c);
  return {logical_scalar(result)};
}

// Where x is NaN, infinite, or finite: logical, of x's shape.
enum class Special { nan, infinite, finite };

template <Special kind>
std::vector<Value> is_special(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const mxArray* a = args[0].get();
  // Cells, structs and other classes without numeric elements are refused before real_at is called
  // on them.
  if (!is_numeric_like(mxGetClassID(a)))
    throw RunError(std::string("A ") + class_name_of(a) + " value holds no numbers to test.");
  Dims dims = dims_of(a);
  ArrayPtr out = make_array(mxLOGICAL_CLASS, dims);
  mxLogical* data = logical_data(out.get());
  const std::size_t n = mxGetNumberOfElements(a);
  for (std::size_t i = 0; i < n; ++i) {
    const long double re = real_at(a, i), im = imag_at(a, i);
    switch (kind) {
      // One part is enough to make a complex element NaN or infinite, while finite needs both
      // parts. An element NaN + Inf*i is therefore true for isnan and isinf alike, and false for
      // isfinite.
      case Special::nan: data[i] = is_nan_value(re) || is_nan_value(im); break;
      case Special::infinite: data[i] = is_inf_value(re) || is_inf_value(im); break;
      case Special::finite: data[i] = is_finite_value(re) && is_finite_value(im); break;
    }
  }
  return {share(std::move(out))};
}

// Pointers to the three instantiations, under the names the table uses.
constexpr auto isnan = is_special<Special::nan>;
constexpr auto isinf = is_special<Special::infinite>;
constexpr auto isfinite = is_special<Special::finite>;

// exist('name') and exist('name', kind): what the name is, as a number.
std::vector<Value> exist(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const std::string name = text_argument(args[0], "The name");
  const std::string kind = args.size() == 2 ? text_argument(args[1], "The kind") : "";
  // An unknown kind is an error rather than 0, so a misspelt kind is not mistaken for a name that
  // does not exist.
  if (!kind.empty() && kind != "var" && kind != "builtin" && kind != "file" && kind != "dir")
    throw RunError("The kind is one of 'var', 'builtin', 'file' and 'dir'.");
  // The first meaning of the kind asked for, in the order of resolution.
  for (NameKind meaning : meanings_of(ws, name)) {
    // A meaning of another kind is passed over, not taken as the answer. If x is both a variable
    // and a function, exist('x') gives 1 but exist('x', 'file') goes on to the function and gives
    // 2.
    if (meaning == NameKind::variable && (kind.empty() || kind == "var")) return {double_scalar(1)};
    if ((meaning == NameKind::builtin || meaning == NameKind::host_function) && (kind.empty() || kind == "builtin"))
      return {double_scalar(5)};
    if ((meaning == NameKind::function || meaning == NameKind::file) && (kind.empty() || kind == "file"))
      return {double_scalar(2)};
    if (meaning == NameKind::plugin && (kind.empty() || kind == "file")) return {double_scalar(3)};
  }
  // Variables and built-ins are fully covered by the loop above, so the file system is not
  // consulted for them.
  if (kind == "var" || kind == "builtin") return {double_scalar(0)};
  auto asked = [&](const char* k) { return kind.empty() || kind == k; };
  // With an error_code the file system calls report failure by returning false instead of
  // throwing, so a path that cannot be examined counts as not found.
  std::error_code error;
  const std::string path = file_name_bytes(name);
  // Folders must be tested first when no kind is given: exists is true of a folder as well, and
  // would answer 2 where 7 is meant.
  if (asked("dir") && std::filesystem::is_directory(path, error)) return {double_scalar(7)};
  if (asked("file") && std::filesystem::exists(path, error)) return {double_scalar(2)};
  return {double_scalar(0)};
}

std::vector<Value> class_of(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  return {text_row(class_name_of(args[0].get()))};
}

// Same dimensions and the same values, whatever the classes; NaN equals nothing.
bool equal(const mxArray* a, const mxArray* b) {
  // mxGetCell and mxGetField give null for an element that was never set, and the recursive calls
  // below pass such pointers on. Two unset elements are equal, and an unset one can also equal an
  // empty array that is not a cell.
  if (a == nullptr || b == nullptr) {
    const mxArray* other = a == nullptr ? b : a;
    return other == nullptr || (mxGetNumberOfElements(other) == 0 && mxGetClassID(other) != mxCELL_CLASS &&
                                mxGetNumberOfDimensions_730(other) == 2 && mxGetM(other) == 0);
  }
  // Handles are equal when they are copies of one handle, or name one function.
  const FunctionHandle* handle_a = function_handle_of(a);
  // Handles are settled before sizes and elements are compared, so a handle never equals a value
  // of another kind. Two handles with bodies are equal only if they are the same object, even when
  // the bodies read alike.
  const FunctionHandle* handle_b = function_handle_of(b);
  if (handle_a != nullptr || handle_b != nullptr)
    return handle_a != nullptr && handle_b != nullptr &&
           (handle_a == handle_b ||
            (handle_a->body == nullptr && handle_b->body == nullptr && handle_a->name == handle_b->name));
  // From here on both arrays have the same dimensions, so a single count n and the same linear
  // index serve for both.
  if (dims_of(a) != dims_of(b)) return false;
  const bool cell_a = mxGetClassID(a) == mxCELL_CLASS, cell_b = mxGetClassID(b) == mxCELL_CLASS;
  // A cell equals only a cell and a struct only a struct, even when both are empty. Other classes
  // may mix, so the double 65 equals the character 'A'.
  if (cell_a != cell_b) return false;
  const std::size_t n = mxGetNumberOfElements(a);
  const bool struct_a = mxGetClassID(a) == mxSTRUCT_CLASS, struct_b = mxGetClassID(b) == mxSTRUCT_CLASS;
  if (struct_a != struct_b) return false;
  if (struct_a) {
    // The same fields, in any order, equal in every element.
    const int count = mxGetNumberOfFields(a);
    // Field names are unique within a struct, so equal counts together with every name of a being
    // found in b mean that the two sets of names are the same.
    if (count != mxGetNumberOfFields(b)) return false;
    for (int f = 0; f < count; ++f) {
      const char* name = mxGetFieldNameByNumber(a, f);
      // Tested outside the element loop, so structs with no elements still need matching field
      // names. The value in b is then fetched by name, because its field number may differ.
      if (mxGetFieldNumber(b, name) < 0) return false;
      for (std::size_t i = 0; i < n; ++i)
        if (!equal(mxGetFieldByNumber_730(a, i, f), mxGetField_730(b, i, name))) return false;
    }
    return true;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (cell_a) {
      // Nested cells and structs are compared to their full depth by recursion.
      if (!equal(mxGetCell_730(a, i), mxGetCell_730(b, i))) return false;
    } else if (real_at(a, i) != real_at(b, i) || imag_at(a, i) != imag_at(b, i)) {
      return false;
    }
  }
  return true;
}

std::vector<Value> isequal(Workspace&, std::span<const Value> args, int) {
  // The largest size_t serves as the upper bound, so there is no limit on the number of arguments.
  check_arg_count(args, 2, static_cast<std::size_t>(-1));
  for (const Value& a : args)
    if (mxGetClassID(a.get()) != mxCELL_CLASS && mxGetClassID(a.get()) != mxSTRUCT_CLASS &&
        !is_function_handle(a.get()) && !is_numeric_like(mxGetClassID(a.get())))
      throw RunError(std::string("A ") + class_name_of(a.get()) + " value cannot be compared.");
  bool same = true;
  // Each argument is compared with the first, stopping at the first difference. Since NaN equals
  // nothing, isequal(x, x) is false when x contains a NaN.
  for (std::size_t k = 1; k < args.size() && same; ++k) same = equal(args[0].get(), args[k].get());
  return {logical_scalar(same)};
}

// The shape, class and special value tests appear here as template instantiations, so a new one of
// these needs only an enumerator or class and a row. The text of each row describes the call to
// the user and should change along with the function.
constexpr BuiltinEntry kEntries[] = {
    {"size", size, kManyOutputs, "size(x): the dimensions; size(x, k): dimension k; [m, n] = size(x)"},
    {"numel", numel, 1, "numel(x): the number of elements"},
    {"length", length, 1, "length(x): the largest dimension, 0 when x is empty"},
    {"ndims", ndims, 1, "ndims(x): the number of dimensions, at least 2"},
    {"isempty", isempty, 1, "isempty(x): whether x has no elements"},
    {"isrow", is_shape<Shape::row>, 1, "isrow(x): whether x is 1-by-n"},
    {"iscolumn", is_shape<Shape::column>, 1, "iscolumn(x): whether x is n-by-1"},
    {"isvector", is_shape<Shape::vector>, 1, "isvector(x): whether x is 1-by-n or n-by-1"},
    {"isscalar", is_shape<Shape::scalar>, 1, "isscalar(x): whether x is 1-by-1"},
    {"class", class_of, 1, "class(x): the name of x's class"},
    {"isa", isa, 1, "isa(x, 'name'): x's class is name, or of the kind 'numeric', 'float', 'integer'"},
    {"iscell", is_class<mxCELL_CLASS>, 1, "iscell(x): whether x is a cell"},
    {"ischar", is_class<mxCHAR_CLASS>, 1, "ischar(x): whether x is a character array"},
    {"islogical", is_class<mxLOGICAL_CLASS>, 1, "islogical(x): whether x is logical"},
    {"isstruct", is_class<mxSTRUCT_CLASS>, 1, "isstruct(x): whether x is a struct"},
    {"isnumeric", isnumeric, 1, "isnumeric(x): whether x is double, single or of an integer class"},
    {"isreal", isreal, 1, "isreal(x): whether x has no imaginary part"},
    {"isnan", isnan, 1, "isnan(x): true where x is NaN"},
    {"isinf", isinf, 1, "isinf(x): true where x is Inf or -Inf"},
    {"isfinite", isfinite, 1, "isfinite(x): true where x is neither Inf, -Inf nor NaN"},
    {"isequal", isequal, 1, "isequal(a, b, ...): the same dimensions and values, whatever the classes"},
    {"exist", exist, 1, "exist('name'): 1 variable, 2 file or function, 3 plug-in, 5 built-in, 7 folder, 0 none"},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const BuiltinEntry> query_builtins() { return kEntries; }

}  // namespace mexhost::lang
