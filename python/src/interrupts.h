// Signals and interrupts while Python runs the host. A plug-in's crash is
// contained as in the program. A call stops at its next call into the host
// when Ctrl-C comes (then KeyboardInterrupt; a second Ctrl-C abandons the
// call), when another thread calls Host.interrupt() (mexhost.Interrupted) or
// when its timeout passes (mexhost.Timeout). Ctrl-C at any other time goes
// to Python's own handler.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace mexhost::python {

// Once, when the module is imported.
void install_signal_handlers();

// The host at work for Python on behalf of a session, for the length of the
// object's life; made under the host lock.
class HostWork {
 public:
  HostWork(const void* session, std::optional<double> timeout);
  HostWork(const HostWork&) = delete;
  HostWork& operator=(const HostWork&) = delete;
  ~HostWork();

  // Raises KeyboardInterrupt, mexhost.Interrupted or mexhost.Timeout when
  // the work was asked to stop, with message as the text of the last two;
  // the host's pending request is taken in any case, so that the next call
  // starts afresh. failed: the work ended in an error.
  void raise_if_stopped(bool failed, const std::string& message = "");

 private:
  const void* outer_session_;
  int outer_interrupts_;
  std::mutex mutex_;
  std::condition_variable finished_;
  bool done_ = false;
  std::optional<std::thread> watchdog_;
};

// Host.interrupt(): stops the session's work now running at its next call
// into the host; false when the session runs nothing. Any thread; takes no lock.
bool interrupt_session(const void* session);

}  // namespace mexhost::python
