// Assignment targets: x, x(i), c{i}, s.f and their chains, read while the
// variable holds its old value, then stored.
#include "interpreter.h"

#include "assignment.h"
#include "errors.h"
#include "fields.h"
#include "function_handles.h"
#include "indexing.h"
#include "mx_host.h"

namespace mexhost::lang {

void Interpreter::assign(const Target& t, const Value& v, bool deleting) {
  if (t.steps.empty()) {
    if (auto shared = workspace_.frame().shared.find(t.name); shared != workspace_.frame().shared.end())
      workspace_.shared_store(shared->second)[t.name] = v;
    workspace_.variables()[t.name] = v;
    return;
  }
  auto found = workspace_.variables().find(t.name);
  Value old = found == workspace_.variables().end() ? nullptr : found->second;
  std::vector<TargetStep> path = read_target(t.steps, old);
  // The index expressions have run (and may have changed the workspace).
  // Nothing runs from here on: the variable is taken out while it changes,
  // so that old is the only reference and a write in bounds needs no copy;
  // a failed write leaves old as it was, and it is put back.
  found = workspace_.variables().find(t.name);
  const bool taken = found != workspace_.variables().end() && found->second == old && old != nullptr;
  if (taken) found->second.reset();
  try {
    Value updated = store(std::move(old), t.steps, path, 0, v, deleting);
    if (auto shared = workspace_.frame().shared.find(t.name); shared != workspace_.frame().shared.end())
      workspace_.shared_store(shared->second)[t.name] = updated;
    workspace_.variables()[t.name] = std::move(updated);
  } catch (...) {
    if (taken) workspace_.variables()[t.name] = std::move(old);
    throw;
  }
}

std::vector<Interpreter::TargetStep> Interpreter::read_target(const std::vector<Step>& steps, const Value& variable) {
  std::vector<TargetStep> path(steps.size());
  Value base = variable;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const Step& step = steps[k];
    TargetStep& at = path[k];
    const bool last = k + 1 == steps.size();
    switch (step.kind) {
      case StepKind::paren:
        at.subscripts = subscripts(step, base.get());
        if (!last && base != nullptr) {
          try {
            at.part = index(base, at.subscripts);
          } catch (const RunError&) {
            at.part = nullptr;  // past the end: the part is made
          }
        }
        break;
      case StepKind::brace:
        at.subscripts = subscripts(step, base.get());
        if (!last && base != nullptr && mxGetClassID(base.get()) == mxCELL_CLASS) {
          try {
            at.part = cell_element(base, at.subscripts);
          } catch (const RunError&) {
            at.part = nullptr;
          }
        }
        break;
      case StepKind::field:
      case StepKind::dynamic_field:
        at.field = step.kind == StepKind::field ? step.field : field_name(evaluate(*step.args[0]));
        if (!last && has_field(base, at.field)) at.part = field_of(base, at.field);
        break;
    }
    if (!last) base = at.part;
  }
  return path;
}

Value Interpreter::store(Value&& base, const std::vector<Step>& steps, std::vector<TargetStep>& path, std::size_t k,
                         const Value& v, bool deleting) {
  TargetStep& at = path[k];
  const bool last = k + 1 == steps.size();
  Value inner = last ? (deleting ? empty_double() : v) : nullptr;
  if (!last) {
    inner = store(std::move(at.part), steps, path, k + 1, v, deleting);
    at.part.reset();  // may share base's ownership, which a write in place needs alone
  }
  if (base && is_function_handle(base.get()) && steps[k].kind == StepKind::paren)
    throw RunError("A function handle is called with (...); no part of it can be assigned or deleted.");
  switch (steps[k].kind) {
    case StepKind::paren:
      if (last && deleting) return delete_part(base, at.subscripts);
      return assign_part(std::move(base), at.subscripts, inner);
    case StepKind::brace: return assign_cell_element(std::move(base), at.subscripts, inner);
    case StepKind::field:
    case StepKind::dynamic_field: return with_field(base, at.field, inner);
  }
  throw RunError("This part cannot be assigned.");
}

}  // namespace mexhost::lang
