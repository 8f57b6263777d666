#include "operators.h"

namespace mexhost::lang {

namespace {

// clang-format off
constexpr Operator kOperators[] = {
    {"||", Op::short_or, Placement::infix, 1, ""},
    {"&&", Op::short_and, Placement::infix, 2, ""},
    {"|", Op::elementwise_or, Placement::infix, 3, "or"},
    {"&", Op::elementwise_and, Placement::infix, 4, "and"},
    {"==", Op::equal, Placement::infix, 5, "eq"},
    {"~=", Op::not_equal, Placement::infix, 5, "ne"},
    {"<", Op::less, Placement::infix, 5, "lt"},
    {"<=", Op::less_equal, Placement::infix, 5, "le"},
    {">", Op::greater, Placement::infix, 5, "gt"},
    {">=", Op::greater_equal, Placement::infix, 5, "ge"},
    // the range, kRangePrecedence
    {"+", Op::add, Placement::infix, 7, "plus"},
    {"-", Op::subtract, Placement::infix, 7, "minus"},
    {"*", Op::matrix_times, Placement::infix, 8, "mtimes"},
    {"/", Op::matrix_divide, Placement::infix, 8, "mrdivide"},
    {"\\", Op::matrix_left_divide, Placement::infix, 8, "mldivide"},
    {".*", Op::times, Placement::infix, 8, "times"},
    {"./", Op::divide, Placement::infix, 8, "rdivide"},
    {".\\", Op::left_divide, Placement::infix, 8, "ldivide"},
    {"-", Op::negate, Placement::prefix, kPrefixPrecedence, "uminus"},
    {"+", Op::unary_plus, Placement::prefix, kPrefixPrecedence, "uplus"},
    {"~", Op::logical_not, Placement::prefix, kPrefixPrecedence, "not"},
    {"^", Op::matrix_power, Placement::infix, kPowerPrecedence, "mpower"},
    {".^", Op::power, Placement::infix, kPowerPrecedence, "power"},
    {"'", Op::conjugate_transpose, Placement::postfix, kPowerPrecedence, "ctranspose"},
    {".'", Op::transpose, Placement::postfix, kPowerPrecedence, "transpose"},
};
// clang-format on

}  // namespace

std::span<const Operator> operators() { return kOperators; }

const Operator* find_operator(std::string_view symbol, Placement placement) {
  for (const Operator& o : kOperators)
    if (o.symbol == symbol && o.placement == placement) return &o;
  return nullptr;
}

std::string_view operator_function(std::string_view symbol, std::size_t operands) {
  for (const Operator& o : kOperators)
    if (o.symbol == symbol && (o.placement == Placement::infix) == (operands == 2)) return o.function;
  return {};
}

const char* op_symbol(Op op) {
  for (const Operator& o : kOperators)
    if (o.op == op) return o.symbol.data();
  return "?";
}

}  // namespace mexhost::lang
