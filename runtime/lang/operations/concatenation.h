// Building arrays from pieces: [a, b; c, d] and {a, b; c, d}.
#pragma once

#include <vector>

#include "value.h"

namespace mexhost::lang {

// The class that mixing these classes gives: any char gives char, else the
// first integer class, else single if any, else logical when all are
// logical, else double. Cells mix only with cells, structs with structs (and
// with [], which every join skips).
mxClassID combined_class(const std::vector<Value>& parts);

// [rows[0][0], rows[0][1], ...; rows[1][0], ...]. A 0-by-0 piece is skipped;
// the others must agree in every dimension but the one they join along.
Value concatenate(const std::vector<std::vector<Value>>& rows);

// The parts joined along dimension k (from 0), as cat joins them: classes
// mix as in [...], and a 0-by-0 part is skipped.
Value concatenate_along(const std::vector<Value>& parts, std::size_t k);
// {...}: every item becomes one element; every row holds as many.
Value make_cell(const std::vector<std::vector<Value>>& rows);

}  // namespace mexhost::lang
