/*
 * Keeps the operators in one constant table and answers lookups by scanning it from the top. A row
 * is picked by spelling plus fixity or operand count, or by Op alone, so a new operator needs just
 * a row here.
 */
#include "operators.h"

namespace mexhost::lang {

namespace {

// clang-format off
constexpr Operator kOperators[] = {
    {"||", Op::short_or, Fixity::infix, 1, ""},
    {"&&", Op::short_and, Fixity::infix, 2, ""},
    {"|", Op::elementwise_or, Fixity::infix, 3, "or"},
    {"&", Op::elementwise_and, Fixity::infix, 4, "and"},
    {"==", Op::equal, Fixity::infix, 5, "eq"},
    {"~=", Op::not_equal, Fixity::infix, 5, "ne"},
    {"<", Op::less, Fixity::infix, 5, "lt"},
    {"<=", Op::less_equal, Fixity::infix, 5, "le"},
    {">", Op::greater, Fixity::infix, 5, "gt"},
    {">=", Op::greater_equal, Fixity::infix, 5, "ge"},
    // the range, kRangePrecedence
    {"+", Op::add, Fixity::infix, 7, "plus"},
    {"-", Op::subtract, Fixity::infix, 7, "minus"},
    {"*", Op::matrix_times, Fixity::infix, 8, "mtimes"},
    {"/", Op::matrix_divide, Fixity::infix, 8, "mrdivide"},
    {"\\", Op::matrix_left_divide, Fixity::infix, 8, "mldivide"},
    {".*", Op::times, Fixity::infix, 8, "times"},
    {"./", Op::divide, Fixity::infix, 8, "rdivide"},
    {".\\", Op::left_divide, Fixity::infix, 8, "ldivide"},
    {"-", Op::negate, Fixity::prefix, kPrefixPrecedence, "uminus"},
    {"+", Op::unary_plus, Fixity::prefix, kPrefixPrecedence, "uplus"},
    {"~", Op::logical_not, Fixity::prefix, kPrefixPrecedence, "not"},
    {"^", Op::matrix_power, Fixity::infix, kPowerPrecedence, "mpower"},
    {".^", Op::power, Fixity::infix, kPowerPrecedence, "power"},
    {"'", Op::conjugate_transpose, Fixity::postfix, kPowerPrecedence, "ctranspose"},
    {".'", Op::transpose, Fixity::postfix, kPowerPrecedence, "transpose"},
};
// clang-format on

}  // namespace

std::span<const Operator> operators() { return kOperators; }

// Spelling alone is not enough: "-" is subtract at precedence 7 as infix, but negate at 9 as
// prefix. The pointer goes into the static table, so callers never free it.
const Operator* find_operator(std::string_view symbol, Fixity fixity) {
  for (const Operator& o : kOperators)
    if (o.symbol == symbol && o.fixity == fixity) return &o;
  // The parser's chain loop ends on this null, as at ")" or "=".
  return nullptr;
}

// Two operands select the infix row, otherwise a prefix or postfix one: "-" gives "minus" for 2
// and "uminus" for 1.
std::string_view operator_function(std::string_view symbol, std::size_t operands) {
  for (const Operator& o : kOperators)
    if (o.symbol == symbol && (o.fixity == Fixity::infix) == (operands == 2)) return o.function;
  return {};
}

// data() is null-terminated here because each symbol views a whole string literal.
const char* op_symbol(Op op) {
  for (const Operator& o : kOperators)
    if (o.op == op) return o.symbol.data();
  return "?";
}

}  // namespace mexhost::lang
