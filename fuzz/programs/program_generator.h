// Random short programs of the host language, written from its grammar over
// small values: assignments of every indexed, field and cell form (whose
// indexes read the target), deletion, end, growth, nested structs and cells,
// loops, try, calls of built-ins, of our modules and of the fixture
// plug-ins, and identities that must hold. The same seed gives the same
// program on every machine.
#pragma once

#include <cstdint>

#include "program_text.h"

namespace mexhost::programs {

Program generate_program(std::uint64_t seed);

}  // namespace mexhost::programs
