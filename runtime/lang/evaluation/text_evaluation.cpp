// Code given as text at run time, as eval runs it: statements in the frame
// running, or one expression whose values are asked for.
#include "errors.h"
#include "expression_shapes.h"
#include "interpreter.h"
#include "parser.h"

namespace mexhost::lang {

std::vector<Value> Interpreter::evaluate_text(const std::string& code, int nlhs) {
  if (nlhs == 0) {
    run(code);
    return {};
  }
  const Program program = parse(code);
  if (!program.functions.empty() || program.statements.size() != 1 ||
      (program.statements[0].kind != StatementKind::expression &&
       !(program.statements[0].kind == StatementKind::command && program.statements[0].value != nullptr)))
    throw RunError("Code whose results are asked for must be one expression: " + code);
  const Expr& e = *program.statements[0].value;
  if (is_call(e))
    return call(called_name(e), e.kind == ExprKind::name ? std::vector<Value>() : arguments(e.steps[0].args), nlhs);
  std::vector<Value> values = evaluate_list(e);
  if (values.size() < static_cast<std::size_t>(nlhs))
    throw RunError("The expression gives " + std::to_string(values.size()) + " values for " + std::to_string(nlhs) +
                   " results: " + code);
  return values;
}

}  // namespace mexhost::lang
