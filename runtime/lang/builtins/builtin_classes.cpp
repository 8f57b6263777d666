// Class constructors: double, single, int8..uint64, logical, char, cell, num2cell, cell2mat.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "builtins.h"
#include "concatenation.h"
#include "errors.h"

namespace mexhost::lang {

namespace {

// Makes values of a requested class and moves data between plain arrays and cells. The numeric
// constructors all go through numeric_conversion, while logical and char check the values
// themselves before handing them to the same converted call. Given a cell or several arguments,
// char instead gathers every row with append_rows and only then sizes the result, since the widest
// row sets its width. num2cell splits an array into single elements, and cell2mat joins a cell's
// pieces one dimension at a time with concatenate_along.
Value numeric_conversion(std::span<const Value> args, mxClassID target) {
  check_arg_count(args, 1, 1);
  const Value& a = args[0];
  if (!is_numeric_like(mxGetClassID(a.get())))
    throw RunError(std::string("A ") + class_name_of(a.get()) + " value cannot become " + class_name(target) + ".");
  return converted(a, target);
}

// The class is a template argument so that each constructor is a function of its own with the
// signature the table holds.
template <mxClassID target>
std::vector<Value> to_class(Workspace&, std::span<const Value> args, int) {
  return {numeric_conversion(args, target)};
}

std::vector<Value> to_logical(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const mxArray* a = args[0].get();
  const mxClassID c = mxGetClassID(a);
  // A complex value is reported as complex rather than by its class, as the message would
  // otherwise seem to refuse, say, every double.
  if (c == mxCHAR_CLASS || !is_numeric_like(c) || mxIsComplex(a))
    throw RunError(std::string("A ") + (mxIsComplex(a) ? "complex" : class_name_of(a)) +
                   " value cannot become logical.");
  const std::size_t n = mxGetNumberOfElements(a);
  // The whole array is searched before converting, so a single NaN anywhere fails the call.
  for (std::size_t i = 0; i < n; ++i)
    if (std::isnan(real_at(a, i))) throw RunError("NaN cannot become logical.");
  return {converted(args[0], mxLOGICAL_CLASS)};
}

// The rows of a 2-D char array, or of each text in a cell, as code lists.
void append_rows(const mxArray* a, std::vector<std::vector<mxChar>>& rows) {
  if (mxGetClassID(a) == mxCELL_CLASS) {
    const std::size_t n = mxGetNumberOfElements(a);
    for (std::size_t i = 0; i < n; ++i) {
      const mxArray* e = mxGetCell_730(a, i);
      // Only text passes here, so a cell inside the cell is refused and the recursion goes one
      // level deep. An element that was never set is refused as well.
      if (e == nullptr || mxGetClassID(e) != mxCHAR_CLASS) throw RunError("Every element of the cell must be text.");
      append_rows(e, rows);
    }
    return;
  }
  if (mxGetClassID(a) != mxCHAR_CLASS) throw RunError("Several arguments must each be text or a cell of texts.");
  if (mxGetNumberOfDimensions_730(a) > 2) throw RunError("Text of more than two dimensions has no rows to join.");
  const std::size_t m = mxGetM(a), n = mxGetN(a);
  const mxChar* codes = mxGetChars(a);
  // Text without rows still counts as one empty row, so a 0-by-0 text between two one-row texts
  // gives a result of three rows, the middle one blank.
  if (m == 0) rows.emplace_back();
  for (std::size_t r = 0; r < m; ++r) {
    std::vector<mxChar> row;
    // Columns lie one after another, so the next character of a row is m codes further on.
    for (std::size_t j = 0; j < n; ++j) row.push_back(codes[r + j * m]);
    rows.push_back(std::move(row));
  }
}

std::vector<Value> to_char(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, static_cast<std::size_t>(-1));
  const mxArray* first = args[0].get();
  const mxClassID c = mxGetClassID(first);
  // Text given alone is returned as it is, whatever its dimensions; the limit of two in
  // append_rows applies only when rows are joined.
  if (args.size() == 1 && c == mxCHAR_CLASS) return {args[0]};
  if (args.size() == 1 && c != mxCELL_CLASS) {
    if (!is_numeric_like(c) || mxIsComplex(first)) throw RunError("Only real numbers become character codes.");
    const std::size_t n = mxGetNumberOfElements(first);
    for (std::size_t i = 0; i < n; ++i) {
      long double v = real_at(first, i);
      // The test is negated so that NaN, which fails both comparisons, is refused too. A fraction
      // such as 65.5 lies in the range and is left to the conversion.
      if (!(v >= 0 && v <= 65535)) throw RunError("Character codes run from 0 to 65535.");
    }
    return {converted(args[0], mxCHAR_CLASS)};
  }
  std::vector<std::vector<mxChar>> rows;
  for (const Value& a : args) append_rows(a.get(), rows);
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.size());
  ArrayPtr out(mxCreateCharArray_730(2, std::array<std::size_t, 2>{rows.size(), width}.data()));
  mxChar* codes = mxGetChars(out.get());
  // Short rows are filled with blanks. With rows 'ab' and 'wxyz' the result is 2 by 4, and the
  // third character of the first row, at 0 + 2 * 2 = 4, is a blank.
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t j = 0; j < width; ++j) codes[r + j * rows.size()] = j < rows[r].size() ? rows[r][j] : ' ';
  return {share(std::move(out))};
}

std::vector<Value> make_cells(Workspace&, std::span<const Value> args, int) {
  Dims dims = size_arguments(args);
  return {share(make_array(mxCELL_CLASS, dims))};
}

// num2cell(A): a cell of A's shape, each element one of A's, of its class.
std::vector<Value> num2cell(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const mxArray* a = args[0].get();
  const mxClassID c = mxGetClassID(a);
  if (!is_numeric_like(c) && c != mxCELL_CLASS && c != mxSTRUCT_CLASS)
    throw RunError(std::string("num2cell takes numbers, text, logical values, cells or structs, not a ") +
                   class_name_of(a) + " value.");
  const Dims dims = dims_of(a);
  ArrayPtr out = make_array(mxCELL_CLASS, dims);
  const std::size_t one[2] = {1, 1};
  const std::size_t n = mxGetNumberOfElements(a);
  InterruptPoll poll;
  for (std::size_t i = 0; i < n; ++i) {
    // A struct element is modelled on the input, since its class alone does not tell its fields;
    // for the rest, class and complexity are enough. An element of a cell becomes a 1-by-1 cell,
    // so num2cell({5}) gives {{5}}.
    ArrayPtr element = c == mxSTRUCT_CLASS ? make_like(a, one) : make_array(c, one, mxIsComplex(a));
    copy_element(a, i, element.get(), 0);
    // The cell takes over the element, so the pointer is released to keep it from being freed
    // twice.
    mxSetCell_730(out.get(), i, element.release());
    poll.tick();
  }
  return {share(std::move(out))};
}

// cell2mat(c): the cell's elements joined into one array as they are placed:
// along the first dimension within each column of elements, then those
// along the second, and so on, so the pieces must fit as a grid.
std::vector<Value> cell2mat(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const mxArray* c = args[0].get();
  if (mxGetClassID(c) != mxCELL_CLASS)
    throw RunError(std::string("cell2mat takes a cell; this is a ") + class_name_of(c) + " value.");
  const Dims grid = dims_of(c);
  std::vector<Value> pieces;
  for (std::size_t i = 0; i < mxGetNumberOfElements(c); ++i) {
    const mxArray* e = mxGetCell_730(c, i);
    // Nested cells and structs are refused before any joining; the element is named by its linear
    // position, counted from 1.
    if (e != nullptr && (mxIsCell(e) || mxIsStruct(e)))
      throw RunError("cell2mat joins numbers, text and logical values; element " + std::to_string(i + 1) + " is a " +
                     class_name_of(e) + ".");
    pieces.push_back(e != nullptr ? Value(share(ArrayPtr(mxDuplicateArray(e)))) : empty_double());
  }
  // A cell without elements has a zero among its dimensions. Returning here keeps that zero out of
  // the loop below, where a step of grid[k] = 0 would never advance.
  if (pieces.empty()) return {empty_double()};
  // Joins along one dimension at a time: the dimensions before it are down
  // to one piece each, so each run of grid[k] pieces is one line to join.
  for (std::size_t k = 0; k < grid.size(); ++k) {
    std::vector<Value> joined;
    // A 2-by-3 cell starts with 6 pieces: k = 0 joins them in twos into 3 columns, and k = 1 joins
    // those 3 into one array. The number of pieces stays a multiple of grid[k], so no line runs
    // past the end.
    for (std::size_t start = 0; start < pieces.size(); start += grid[k]) {
      std::vector<Value> line(pieces.begin() + static_cast<std::ptrdiff_t>(start),
                              pieces.begin() + static_cast<std::ptrdiff_t>(start + grid[k]));
      // A line of one piece is passed on as it is, so dimensions of size 1 cost no joining.
      joined.push_back(line.size() == 1 ? line[0] : concatenate_along(line, k));
    }
    pieces = std::move(joined);
  }
  // The piece count began as the product of the grid's sizes and was divided by each in turn, so
  // exactly one is left.
  return {pieces[0]};
}

constexpr BuiltinEntry kEntries[] = {
    {"double", to_class<mxDOUBLE_CLASS>, 1, "double(x): x as double"},
    {"single", to_class<mxSINGLE_CLASS>, 1, "single(x): x as single"},
    {"int8", to_class<mxINT8_CLASS>, 1, "int8(x): x rounded and saturated to int8"},
    {"uint8", to_class<mxUINT8_CLASS>, 1, "uint8(x): x rounded and saturated to uint8"},
    {"int16", to_class<mxINT16_CLASS>, 1, "int16(x): x rounded and saturated to int16"},
    {"uint16", to_class<mxUINT16_CLASS>, 1, "uint16(x): x rounded and saturated to uint16"},
    {"int32", to_class<mxINT32_CLASS>, 1, "int32(x): x rounded and saturated to int32"},
    {"uint32", to_class<mxUINT32_CLASS>, 1, "uint32(x): x rounded and saturated to uint32"},
    {"int64", to_class<mxINT64_CLASS>, 1, "int64(x): x rounded and saturated to int64"},
    {"uint64", to_class<mxUINT64_CLASS>, 1, "uint64(x): x rounded and saturated to uint64"},
    {"logical", to_logical, 1, "logical(x): true where x is not zero"},
    {"char", to_char, 1, "char(codes), char(text, text, ...), char(cell): character arrays, rows padded"},
    {"cell", make_cells, 1, "cell(n), cell(m, n, ...): a cell of empty elements"},
    {"num2cell", num2cell, 1, "num2cell(A): a cell of A's shape holding each of its elements"},
    {"cell2mat", cell2mat, 1, "cell2mat(c): the cell's elements joined into one array as they are placed"},
};

}  // namespace

std::span<const BuiltinEntry> class_builtins() { return kEntries; }

}  // namespace mexhost::lang
