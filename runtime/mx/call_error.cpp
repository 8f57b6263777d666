/*
 * Makes and throws the CallError that ends a plug-in call; raise, raise_with_id and a failed
 * plug-in assertion all leave by that one throw.
 */
#include <utility>

#include "mx.h"
#include "mx_host.h"

namespace mexhost {

CallError::CallError(std::string message, std::string identifier)
    : message_(std::move(message)), identifier_(std::move(identifier)) {}

// Out of line so that the type's identity lives in libmx alone.
CallError::~CallError() = default;

void raise(std::string message) { throw CallError(std::move(message)); }

void raise_with_id(std::string identifier, std::string message) {
  throw CallError(std::move(message), std::move(identifier));
}

}  // namespace mexhost

extern "C" void mxAssertionFailed(const char* expr, const char* message, const char* file, int line) {
  std::string text = "Assertion failed";
  if (expr != nullptr) text += std::string(": ") + expr;
  if (message != nullptr && *message != '\0') text += std::string(", ") + message;
  text += " (" + std::string(file == nullptr ? "?" : file) + ", line " + std::to_string(line) + ").";
  mexhost::raise(std::move(text));
}
