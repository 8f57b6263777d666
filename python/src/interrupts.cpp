#include "interrupts.h"

#include <signal.h>

#include "crash_guard.h"
#include "mex_host.h"

namespace mexhost::python {

namespace {

struct sigaction host_action {};
struct sigaction python_action {};
volatile sig_atomic_t inside_host = 0;
volatile sig_atomic_t interrupts = 0;

void on_interrupt(int signal, siginfo_t* info, void* context) {
  if (inside_host != 0) {
    interrupts = interrupts + 1;
    host_action.sa_handler(signal);
  } else if ((python_action.sa_flags & SA_SIGINFO) != 0) {
    python_action.sa_sigaction(signal, info, context);
  } else if (python_action.sa_handler != SIG_IGN && python_action.sa_handler != SIG_DFL) {
    python_action.sa_handler(signal);
  } else if (python_action.sa_handler == SIG_DFL) {
    sigaction(SIGINT, &python_action, nullptr);
    ::raise(SIGINT);
  }
}

}  // namespace

void install_signal_handlers() {
  install_crash_handlers();
  sigaction(SIGINT, nullptr, &python_action);
  install_interrupt_handler();
  sigaction(SIGINT, nullptr, &host_action);
  struct sigaction action {};
  action.sa_sigaction = on_interrupt;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

HostWork::HostWork() : outer_inside_(inside_host), outer_interrupts_(interrupts) {
  interrupts = 0;
  inside_host = 1;
}

HostWork::~HostWork() {
  inside_host = outer_inside_;
  interrupts = outer_interrupts_ + interrupts;
}

bool HostWork::interrupted() {
  if (interrupts == 0) return false;
  interrupts = 0;
  take_interrupt();
  return true;
}

}  // namespace mexhost::python
