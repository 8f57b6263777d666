// The engine of sprintf, fprintf, error and warning: a format with %
// conversions applied to the elements of the arguments in turn.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "value.h"

namespace mexhost::lang {

// Escapes in a format: \n \t \\ \a \b \f \r \v, and %% for a percent sign
// is left for the conversions.
std::string with_escapes(std::string_view format);

// The format (escapes already read) applied to the arguments' elements,
// again from its start while elements are left; it stops at the first
// conversion no element is left for. Text arguments are whole texts for %s
// and their character codes for numeric conversions; %d of a number that
// is not whole shows it as %e does. UTF-8 in, UTF-8 out.
std::string format_values(std::string_view format, std::span<const Value> args);

}  // namespace mexhost::lang
