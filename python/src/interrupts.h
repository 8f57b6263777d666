// Signals while Python runs the host. A plug-in's crash is contained as in
// the program. Ctrl-C while the host works gets the host's own handling (the
// plug-in stops at its next call into the host, a second Ctrl-C abandons the
// call) and then becomes KeyboardInterrupt; at any other time it goes to
// Python's own handler.
#pragma once

namespace mexhost::python {

// Once, when the module is imported.
void install_signal_handlers();

// The host at work for Python, for the length of the object's life.
class HostWork {
 public:
  HostWork();
  HostWork(const HostWork&) = delete;
  HostWork& operator=(const HostWork&) = delete;
  ~HostWork();

  // A Ctrl-C came while the host worked; the host's request is taken, so
  // that the next statement starts afresh.
  bool interrupted();

 private:
  int outer_inside_;
  int outer_interrupts_;
};

}  // namespace mexhost::python
