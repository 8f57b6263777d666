#include "operators.h"

namespace mexhost::lang {

namespace {

// clang-format off
constexpr Operator kOperators[] = {
    {"||", Op::short_or, Placement::infix, 1},
    {"&&", Op::short_and, Placement::infix, 2},
    {"|", Op::elementwise_or, Placement::infix, 3},
    {"&", Op::elementwise_and, Placement::infix, 4},
    {"==", Op::equal, Placement::infix, 5},
    {"~=", Op::not_equal, Placement::infix, 5},
    {"<", Op::less, Placement::infix, 5},
    {"<=", Op::less_equal, Placement::infix, 5},
    {">", Op::greater, Placement::infix, 5},
    {">=", Op::greater_equal, Placement::infix, 5},
    // the range, kRangePrecedence
    {"+", Op::add, Placement::infix, 7},
    {"-", Op::subtract, Placement::infix, 7},
    {"*", Op::matrix_times, Placement::infix, 8},
    {"/", Op::matrix_divide, Placement::infix, 8},
    {"\\", Op::matrix_left_divide, Placement::infix, 8},
    {".*", Op::times, Placement::infix, 8},
    {"./", Op::divide, Placement::infix, 8},
    {".\\", Op::left_divide, Placement::infix, 8},
    {"-", Op::negate, Placement::prefix, kPrefixPrecedence},
    {"+", Op::unary_plus, Placement::prefix, kPrefixPrecedence},
    {"~", Op::logical_not, Placement::prefix, kPrefixPrecedence},
    {"^", Op::matrix_power, Placement::infix, kPowerPrecedence},
    {".^", Op::power, Placement::infix, kPowerPrecedence},
    {"'", Op::conjugate_transpose, Placement::postfix, kPowerPrecedence},
    {".'", Op::transpose, Placement::postfix, kPowerPrecedence},
};
// clang-format on

}  // namespace

std::span<const Operator> operators() { return kOperators; }

const Operator* find_operator(std::string_view symbol, Placement placement) {
  for (const Operator& o : kOperators)
    if (o.symbol == symbol && o.placement == placement) return &o;
  return nullptr;
}

const char* op_symbol(Op op) {
  for (const Operator& o : kOperators)
    if (o.op == op) return o.symbol.data();
  return "?";
}

}  // namespace mexhost::lang
