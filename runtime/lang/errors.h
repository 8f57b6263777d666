// The two ways a statement fails: the reader cannot make sense of the text,
// or running it fails.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace mexhost::lang {

// A place in the source, counted from 1.
struct SourcePlace {
  int line = 1;
  int column = 1;
};

class SyntaxError : public std::runtime_error {
 public:
  // incomplete: the text ended inside an open bracket, so more lines may
  // complete it (the interactive prompt then asks for them).
  SyntaxError(SourcePlace place, const std::string& message, bool incomplete = false)
      : std::runtime_error(message), place_(place), incomplete_(incomplete) {}
  SourcePlace place() const { return place_; }
  bool incomplete() const { return incomplete_; }

 private:
  SourcePlace place_;
  bool incomplete_;
};

// origin names the function that failed ("Error using NAME"); empty when the
// failure belongs to no function (an unknown name, a bad index).
class RunError : public std::runtime_error {
 public:
  RunError(std::string origin, const std::string& message)
      : std::runtime_error(message), origin_(std::move(origin)) {}
  explicit RunError(const std::string& message) : RunError("", message) {}
  const std::string& origin() const { return origin_; }

 private:
  std::string origin_;
};

// What a person reads on standard error, ending in a line break. A syntax
// error shows the source line and a caret under the place.
std::string describe(const SyntaxError& error, std::string_view source);
std::string describe(const RunError& error);

}  // namespace mexhost::lang
