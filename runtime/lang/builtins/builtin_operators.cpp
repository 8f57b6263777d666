// The operators by their functions' names (plus, mtimes, mldivide, eq, not,
// horzcat, ...), as plug-ins call them through mexCallMATLAB and as feval,
// cellfun and arrayfun take them: each does exactly what its operator does.
#include <vector>

#include "arithmetic.h"
#include "builtins.h"
#include "concatenation.h"
#include "linear_algebra.h"

namespace mexhost::lang {

namespace {

// Each function here checks its argument count and hands the values on unchanged to elementwise,
// matrix_operation, prefix or concatenate. The operator is a template argument, so each table row
// names a separate instantiation with the plain signature the table stores, and no operator has to
// be looked up at run time.
template <Op op>
std::vector<Value> element_by_element(Workspace&, std::span<const Value> args, int) {
  // Must come before args[0] and args[1] are read, since indexing a span past its end is
  // undefined.
  check_arg_count(args, 2, 2);
  return {elementwise(op, args[0], args[1])};
}

// For operators that treat the operands as whole matrices: mtimes comes here with
// Op::matrix_times, while times goes to element_by_element with Op::times.
template <Op op>
std::vector<Value> of_matrices(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  return {matrix_operation(op, args[0], args[1])};
}

template <Op op>
std::vector<Value> of_one(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  return {prefix(op, args[0])};
}

// All arguments form a single row, so (a, b, c) is passed as {{a, b, c}}; without arguments that
// one row is empty.
std::vector<Value> horzcat(Workspace&, std::span<const Value> args, int) {
  return {concatenate({std::vector<Value>(args.begin(), args.end())})};
}

// Each argument becomes a row of its own, so (a, b, c) is passed as {{a}, {b}, {c}}; without
// arguments there are no rows at all.
std::vector<Value> vertcat(Workspace&, std::span<const Value> args, int) {
  std::vector<std::vector<Value>> rows;
  for (const Value& a : args) rows.push_back({a});
  return {concatenate(rows)};
}

constexpr BuiltinEntry kEntries[] = {
    {"plus", element_by_element<Op::add>, 1, "plus(a, b): a + b"},
    {"minus", element_by_element<Op::subtract>, 1, "minus(a, b): a - b"},
    {"times", element_by_element<Op::times>, 1, "times(a, b): a .* b"},
    {"rdivide", element_by_element<Op::divide>, 1, "rdivide(a, b): a ./ b"},
    {"ldivide", element_by_element<Op::left_divide>, 1, "ldivide(a, b): a .\\ b"},
    {"power", element_by_element<Op::power>, 1, "power(a, b): a .^ b"},
    {"eq", element_by_element<Op::equal>, 1, "eq(a, b): a == b"},
    {"ne", element_by_element<Op::not_equal>, 1, "ne(a, b): a ~= b"},
    {"lt", element_by_element<Op::less>, 1, "lt(a, b): a < b"},
    {"le", element_by_element<Op::less_equal>, 1, "le(a, b): a <= b"},
    {"gt", element_by_element<Op::greater>, 1, "gt(a, b): a > b"},
    {"ge", element_by_element<Op::greater_equal>, 1, "ge(a, b): a >= b"},
    {"and", element_by_element<Op::elementwise_and>, 1, "and(a, b): a & b"},
    {"or", element_by_element<Op::elementwise_or>, 1, "or(a, b): a | b"},
    {"mtimes", of_matrices<Op::matrix_times>, 1, "mtimes(A, B): A * B"},
    {"mrdivide", of_matrices<Op::matrix_divide>, 1, "mrdivide(A, B): A / B"},
    {"mldivide", of_matrices<Op::matrix_left_divide>, 1, "mldivide(A, B): A \\ B"},
    {"mpower", of_matrices<Op::matrix_power>, 1, "mpower(A, p): A ^ p"},
    {"uminus", of_one<Op::negate>, 1, "uminus(a): -a"},
    {"uplus", of_one<Op::unary_plus>, 1, "uplus(a): +a"},
    {"not", of_one<Op::logical_not>, 1, "not(a): ~a"},
    {"horzcat", horzcat, 1, "horzcat(a, b, ...): [a, b, ...]"},
    {"vertcat", vertcat, 1, "vertcat(a, b, ...): [a; b; ...]"},
};

}  // namespace

// The span only views kEntries, which has static storage, so it stays valid for the whole run.
std::span<const BuiltinEntry> operator_builtins() { return kEntries; }

}  // namespace mexhost::lang
