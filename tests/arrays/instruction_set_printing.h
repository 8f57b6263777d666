// Reports name an instruction set by its name, not by the bytes of the enum.
#pragma once

#include <ostream>

#include "cpu_features.h"

inline std::ostream& operator<<(std::ostream& out, InstructionSet set) { return out << instruction_set_name(set); }
