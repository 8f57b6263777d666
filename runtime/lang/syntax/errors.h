// The two ways a statement fails: the reader cannot make sense of the text,
// or running it fails.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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
// failure belongs to no function (an unknown name, a bad index). identifier
// is the "component:mnemonic" that error('id:part', ...) gave, or empty.
class RunError : public std::runtime_error {
 public:
  RunError(std::string origin, const std::string& message, std::string identifier = "")
      : std::runtime_error(message), origin_(std::move(origin)), identifier_(std::move(identifier)) {}
  explicit RunError(const std::string& message) : RunError("", message) {}
  const std::string& origin() const { return origin_; }
  const std::string& identifier() const { return identifier_; }

  // The line of the statement that failed, counted from 1; 0 until known.
  // The innermost statement sets it, and outer ones leave it.
  int line() const { return line_; }
  void set_line(int line) {
    if (line_ == 0) line_ = line;
  }

  // The code files the error came through, innermost first: "g.mh (line 2)".
  const std::vector<std::string>& trace() const { return trace_; }
  // The error leaves a code file: the line so far is the file's, and the
  // caller's statement sets its own.
  void leave_file(const std::string& file) {
    if (line_ == 0) return;
    trace_.push_back(file + " (line " + std::to_string(line_) + ")");
    line_ = 0;
  }

  // The error leaves a session function that code in a file called: its
  // line is of the session's text, not of the file, so the file's statement
  // sets its own.
  void leave_session_function() { line_ = 0; }

  // Ctrl-C stopped the statement; try/catch does not catch it.
  bool interrupted() const { return interrupted_; }

 protected:
  bool interrupted_ = false;

 private:
  std::string origin_;
  std::string identifier_;
  int line_ = 0;
  std::vector<std::string> trace_;
};

// What error(...) in a script raises: its origin is the function that called
// error, or none at the top level, never "error" itself.
class ScriptError : public RunError {
 public:
  using RunError::RunError;
};

// The message of an interrupted statement; the host's services end an
// interrupted plug-in call with the same one.
inline constexpr const char* kInterruptedMessage = "Operation interrupted";

// origin names the plug-in whose call the interrupt ended, if any.
class Interrupted : public RunError {
 public:
  explicit Interrupted(std::string origin = "") : RunError(std::move(origin), kInterruptedMessage) {
    interrupted_ = true;
  }
};

// What exit and quit raise: the session ends with this status once the
// statement's callers have unwound. Not a RunError, so no catch takes it.
struct ExitRequest {
  int status = 0;
};

// Throws Interrupted when Ctrl-C was pressed since the last look: called at
// every statement, every loop iteration, and within long built-ins.
void stop_if_interrupted();

// For long loops: looks at the interrupt once every 2^16 ticks.
class InterruptPoll {
 public:
  void tick() {
    if ((++count_ & 0xffff) == 0) stop_if_interrupted();
  }

 private:
  unsigned count_ = 0;
};

// Shows "Warning: message" on the console and keeps it as the latest
// warning, for lastwarn; the statement goes on.
void warn(const std::string& message, const std::string& identifier = "");

// What a person reads on standard error, ending in a line break. A syntax
// error shows the source line and a caret under the place.
std::string describe(const SyntaxError& error, std::string_view source);
std::string describe(const RunError& error);

}  // namespace mexhost::lang
