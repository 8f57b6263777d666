// Questions about values: size, numel, class, isequal.
#include <cmath>
#include <string>

#include "builtins.h"
#include "errors.h"

namespace mexhost::lang {

namespace {

// Gives a 1-by-N double row, one column for each dimension.
Value row_of(const Dims& values) {
  ArrayPtr out(mxCreateDoubleMatrix_730(1, values.size(), mxREAL));
  for (std::size_t i = 0; i < values.size(); ++i) mxGetPr(out.get())[i] = static_cast<double>(values[i]);
  return share(std::move(out));
}

// size(x): the dimensions as a row; size(x, k): dimension k; [m, n, ...] =
// size(x): one each, the last holding the product of those left over.
std::vector<Value> size(Workspace&, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 1, 2);
  Dims dims = dims_of(args[0].get());
  if (args.size() == 2) {
    double k = real_scalar_of(args[1].get(), "The dimension");
    // Written as !(k >= 1) so that NaN, for which every comparison is false, is refused too.
    if (!(k >= 1) || k != std::floor(k)) throw RunError("The dimension must be a whole number from 1.");
    std::size_t index = static_cast<std::size_t>(k) - 1;
    // Dimensions past the last count as 1: size(x, 3) of a 2-by-3 matrix is 1.
    return {double_scalar(index < dims.size() ? static_cast<double>(dims[index]) : 1.0)};
  }
  if (nlhs <= 1) return {row_of(dims)};
  std::vector<Value> results;
  const auto wanted = static_cast<std::size_t>(nlhs);
  // For a 2-by-3-by-4 array, [m, n] gives 2 and 3*4 = 12, while four outputs give 2, 3, 4 and 1.
  for (std::size_t k = 0; k < wanted; ++k) {
    std::size_t d = k < dims.size() ? dims[k] : 1;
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

std::vector<Value> class_of(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  return {text_row(class_name_of(args[0].get()))};
}

// Same dimensions and the same values, whatever the classes; NaN equals nothing.
bool equal(const mxArray* a, const mxArray* b) {
  // Null comes from a cell element never set. It equals another null, or an empty two-dimensional
  // array without rows that is not itself a cell.
  if (a == nullptr || b == nullptr) {
    const mxArray* other = a == nullptr ? b : a;
    return other == nullptr || (mxGetNumberOfElements(other) == 0 && mxGetClassID(other) != mxCELL_CLASS &&
                                mxGetNumberOfDimensions_730(other) == 2 && mxGetM(other) == 0);
  }
  if (dims_of(a) != dims_of(b)) return false;
  const bool cell_a = mxGetClassID(a) == mxCELL_CLASS, cell_b = mxGetClassID(b) == mxCELL_CLASS;
  // A cell never equals an array that is not one, even when both are empty and of the same size.
  if (cell_a != cell_b) return false;
  const std::size_t n = mxGetNumberOfElements(a);
  for (std::size_t i = 0; i < n; ++i) {
    if (cell_a) {
      // Cells are compared by content, to any depth; the first difference ends the walk.
      if (!equal(mxGetCell_730(a, i), mxGetCell_730(b, i))) return false;
    } else if (real_at(a, i) != real_at(b, i) || imag_at(a, i) != imag_at(b, i)) {
      return false;
    }
  }
  return true;
}

std::vector<Value> isequal(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, static_cast<std::size_t>(-1));
  // Every argument is checked before any is compared, so a value that cannot be compared is an
  // error even where an earlier pair already differs.
  for (const Value& a : args)
    if (mxGetClassID(a.get()) != mxCELL_CLASS && !is_numeric_like(mxGetClassID(a.get())))
      throw RunError(std::string("A ") + class_name_of(a.get()) + " value cannot be compared.");
  bool same = true;
  // Each argument is compared with the first only, and the loop stops at the first that differs.
  for (std::size_t k = 1; k < args.size() && same; ++k) same = equal(args[0].get(), args[k].get());
  return {logical_scalar(same)};
}

constexpr BuiltinEntry kEntries[] = {{"size", size}, {"numel", numel}, {"class", class_of}, {"isequal", isequal}};

}  // namespace

// The table has static storage, so the span stays valid for as long as the program runs.
std::span<const BuiltinEntry> query_builtins() { return kEntries; }

}  // namespace mexhost::lang
