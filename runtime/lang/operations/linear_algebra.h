// The matrix operators: A*B, A/B, A\B and A^p. With a scalar operand each is
// its element-by-element form.
#pragma once

#include "syntax_tree.h"
#include "value.h"

namespace mexhost::lang {

// op is one of Op::matrix_times, matrix_divide, matrix_left_divide, matrix_power.
//  A*B  the product by the plain loop, each element summed in order of k;
//  A\B  the solution of A*X = B: square A by elimination with row pivoting
//       (a warning when A is singular), more rows than columns by least
//       squares through Householder reflections; real doubles only;
//  A/B  the solution of X*B = A, as (B.' \ A.').';
//  A^p  a square A to a whole power p (negative: of A's inverse).
Value matrix_operation(Op op, const Value& a, const Value& b);

}  // namespace mexhost::lang
