// What the form of an expression tells before it is evaluated, for the
// statements, expressions and calls that look at it.
#pragma once

#include <string>

#include "syntax_tree.h"

namespace mexhost::lang {

// The function a call names: "f" or "f(...)".
inline const std::string& called_name(const Expr& e) { return e.kind == ExprKind::name ? e.text : e.operands[0]->text; }

// c{...} as the last step on a variable: a list of values.
inline bool ends_in_brace(const Expr& e) {
  return e.kind == ExprKind::postfix && e.steps.back().kind == StepKind::brace;
}
inline bool ends_in_field(const Expr& e) {
  return e.kind == ExprKind::postfix &&
         (e.steps.back().kind == StepKind::field || e.steps.back().kind == StepKind::dynamic_field);
}

}  // namespace mexhost::lang
