// The language's operators in one table: how each is spelled, where it
// stands and how tightly it binds. The lexer reads its spellings, the parser
// its precedence and fixity (prefix, infix or postfix), error messages its spellings.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "syntax_tree.h"

namespace mexhost::lang {

enum class Fixity {
  infix,    // between two operands; chains of one precedence join left to right
  prefix,   // before its operand; signs nest, each applying to all that follows
  postfix,  // after its operand (the transposes)
};

struct Operator {
  std::string_view symbol;
  Op op;
  Fixity fixity;
  int precedence;             // loosest 1; a larger number binds tighter
  std::string_view function;  // the function it is ("plus"); empty for the short-circuit ones
};

// The precedence of the range "a:b:c", which is no operator of its own: between
// the comparisons and addition.
constexpr int kRangePrecedence = 6;
// The signs, which bind tighter than every other infix operator but the powers.
constexpr int kPrefixPrecedence = 9;
// Powers and transposes, read left to right after a value: "a'^2".
constexpr int kPowerPrecedence = 10;

std::span<const Operator> operators();

// The operator spelled symbol with that fixity; null when there is none.
const Operator* find_operator(std::string_view symbol, Fixity fixity);

// The function an operator's symbol stands for with that many operands, for a
// call by symbol (a plug-in's mexCallMATLAB(..., "+")); empty when none.
std::string_view operator_function(std::string_view symbol, std::size_t operands);

// The symbols that are punctuation rather than operators: brackets, the
// assignment, separators, the range's colon and the field's dot.
constexpr std::string_view kPunctuation = "()[]{}=,;:.@";

}  // namespace mexhost::lang
