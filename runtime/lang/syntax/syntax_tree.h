// What the parser makes of the source: statements holding expressions.
//
// A chain of operators of one precedence ("a + b - c + ...") is one node
// holding all its operands, and a chain of subscripts ("x(1){2}.f") is one
// node holding all its steps, so that long flat expressions make shallow
// trees: evaluating and freeing them needs no recursion per operand.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "errors.h"

namespace mexhost::lang {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

// clang-format off
enum class Op {
  // binary, element by element
  add, subtract, times, divide, left_divide, power, equal, not_equal, less, less_equal, greater, greater_equal,
  elementwise_and, elementwise_or,
  // binary, of matrices
  matrix_times, matrix_divide, matrix_left_divide, matrix_power,
  // binary, short-circuit on logical scalars
  short_and, short_or,
  // postfix
  transpose, conjugate_transpose,
  // prefix
  negate, unary_plus, logical_not,
};
// clang-format on

const char* op_symbol(Op op);  // "+", ".*", "'" ... (operators.cpp)

enum class ExprKind {
  number,     // number, imaginary
  text,       // text
  name,       // text: a variable, a built-in, a function or a plug-in
  end,        // "end" inside an index: the last position
  colon_all,  // a lone ":" inside an index: every position
  matrix,     // [...]: rows of items
  cell,       // {...}: rows of items
  range,      // operands: first, (step,) last
  prefix,     // op applied to operands[0]
  chain,      // operands[0], then each link's op and operand (none for a transpose), left to right
  postfix,    // operands[0], then each step's subscripts or field, left to right
  handle,     // @text: a handle to the function named
  anonymous,  // @(parameters) body; text: the whole as func2str shows it
};

struct Link {
  Op op;
  ExprPtr operand;  // null for a postfix operator
  SourcePlace place;
};

enum class StepKind {
  paren,          // (args): a call, or indexing
  brace,          // {args}: cell contents
  field,          // .name
  dynamic_field,  // .(args[0])
};

struct Step {
  StepKind kind;
  SourcePlace place;
  std::vector<ExprPtr> args;
  std::string field;
};

struct Expr {
  ExprKind kind;
  SourcePlace place;
  double number = 0;
  bool imaginary = false;
  std::string text;
  Op op = Op::add;
  std::vector<ExprPtr> operands;
  std::vector<Link> links;
  std::vector<Step> steps;
  std::vector<std::vector<ExprPtr>> rows;
  std::vector<std::string> parameters;
  std::shared_ptr<const Expr> body;  // shared with the handles made from it, which outlive the program
};

// Where an assignment stores: a name and the parts below it.
struct Target {
  std::string name;  // empty for "~", a result left out
  std::vector<Step> steps;
  SourcePlace place;
};

struct Statement;
using Block = std::vector<Statement>;

// One branch of an if (condition then body; the else has none) or one case
// of a switch (the value to match, or none for otherwise).
struct Clause {
  ExprPtr test;
  Block body;
};

enum class StatementKind {
  expression,    // value; shown as ans, or as the variable it names
  assign,        // targets[0] = value
  multi_assign,  // [targets...] = value, which must be a call
  command,       // name word word ...: the call name('word', 'word', ...); value: the statement read as an
                 // expression, when it is one, run instead when name is a variable ("x -1")
  if_block,      // clauses
  for_loop,      // for name = value, body
  while_loop,    // while value, body
  switch_block,  // switch value, clauses
  try_block,     // try body catch name handler
  break_loop,
  continue_loop,
  return_early,
};

struct Statement {
  StatementKind kind;
  SourcePlace place;
  std::vector<Target> targets;
  ExprPtr value;
  bool quiet = false;  // ended by ';'
  std::string name;    // the command, the loop variable, the catch variable
  std::vector<std::string> words;
  std::vector<Clause> clauses;
  Block body;
  Block handler;
};

// function [outputs] = name(inputs), written in a script or at the prompt.
struct FunctionDefinition {
  std::string name;
  std::vector<std::string> inputs, outputs;
  Block body;
  SourcePlace place;
};

struct Program {
  Block statements;
  std::vector<std::shared_ptr<const FunctionDefinition>> functions;
};

}  // namespace mexhost::lang
