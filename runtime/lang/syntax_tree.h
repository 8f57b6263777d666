// What the parser makes of the source: statements holding expressions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "errors.h"

namespace mexhost::lang {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

enum class ExprKind {
  number,     // number, imaginary
  text,       // text
  name,       // text: a variable, a built-in or a plug-in
  end,        // "end" inside an index: the last position
  colon_all,  // a lone ":" inside an index: every position
  matrix,     // [...]: rows of items
  cell,       // {...}: rows of items
  range,      // operands: first, (step,) last
  negate,     // operands: one
  plus,       // unary + when one operand, else binary
  minus,      // binary
  call,       // operands[0] applied to args with (): a call, or indexing of a variable
  brace,      // operands[0]{args}: one cell element
};

struct Expr {
  ExprKind kind;
  SourcePlace place;
  double number = 0;
  bool imaginary = false;
  std::string text;
  std::vector<ExprPtr> operands;
  std::vector<ExprPtr> args;
  std::vector<std::vector<ExprPtr>> rows;
};

enum class StatementKind {
  expression,  // shown as ans, or as the variable it names
  assign,      // targets[0] = value
  multi_assign,  // [targets...] = value, which must be a call
};

struct Statement {
  StatementKind kind;
  SourcePlace place;
  std::vector<std::string> targets;  // assigned names
  ExprPtr value;
  bool quiet = false;  // ended by ';'
};

}  // namespace mexhost::lang
