// The host's error: raised by mexErrMsgTxt and by every host function that
// cannot do its job, caught only by the loader at the call boundary.
#pragma once

#include <string>

namespace mexhost {

// Deliberately not a std::exception, so that a plug-in's catch of standard
// exceptions cannot swallow the error call on its way to the loader.
class CallError {
 public:
  explicit CallError(std::string message);
  virtual ~CallError();
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

[[noreturn]] void raise(std::string message);

}  // namespace mexhost
