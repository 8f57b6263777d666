// The few operators of the language: a + b, a - b, -a, and ranges.
#pragma once

#include "value.h"

namespace mexhost::lang {

// Element by element; a scalar pairs with every element of the other side.
Value add(const Value& a, const Value& b);
Value subtract(const Value& a, const Value& b);
Value negate(const Value& a);
Value unary_plus(const Value& a);  // char and logical become double

// first:last or first:step:last as a row; empty when the step points away.
Value range(const Value& first, const Value* step, const Value& last);

}  // namespace mexhost::lang
