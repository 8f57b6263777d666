#include <utility>

#include "mx_host.h"

namespace mexhost {

CallError::CallError(std::string message) : message_(std::move(message)) {}

// Out of line so that the type's identity lives in libmx alone.
CallError::~CallError() = default;

void raise(std::string message) { throw CallError(std::move(message)); }

}  // namespace mexhost
