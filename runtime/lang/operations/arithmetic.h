// The operators of the language, element by element: arithmetic,
// comparison and logic, with the usual class rules; transposes; ranges.
#pragma once

#include "syntax_tree.h"
#include "value.h"

namespace mexhost::lang {

// a op b for the element-wise operators (+ - .* ./ .\ .^, comparisons, & |).
// Sizes must agree in each dimension or be 1 there (a scalar pairs with
// every element). Integer results round and saturate; two integer classes
// do not mix; single wins over double; char and logical count as double.
Value elementwise(Op op, const Value& a, const Value& b);

// f applied to the elements of a and b paired as the arithmetic operators
// pair them, giving the class they give; real values only. name is the
// function's, for errors.
Value map_pairs(const Value& a, const Value& b, const char* name, long double (*f)(long double, long double));

// -a, +a, ~a.
Value prefix(Op op, const Value& a);

// a.' and a' (which also conjugates): two dimensions only.
Value transpose(const Value& a, bool conjugate);

// The class an arithmetic result of a and b has; throws for classes that do not mix.
mxClassID arithmetic_class(const Value& a, const Value& b, Op op);

// first:last or first:step:last, its end never overshot: the last element
// is the end itself when the steps reach it within rounding, and the
// elements are laid out symmetrically from both ends. An infinite step gives
// the first element alone; empty when the step points away.
struct RangeLayout {
  mxClassID class_id = mxDOUBLE_CLASS;
  double first = 0, step = 1, last = 0;
  std::size_t count = 0;
  double element(std::size_t k) const;  // k from 0, below count
};
RangeLayout range_layout(const Value& first, const Value* step, const Value& last);

// The range as a row.
Value range(const Value& first, const Value* step, const Value& last);

// Whether a condition holds (if, while): not empty and every real part non-zero.
bool holds(const Value& a);

// The truth of a logical scalar, for && and ||; throws for anything else.
bool scalar_truth(const Value& a, Op op);

}  // namespace mexhost::lang
