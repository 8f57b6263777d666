/*
 * Decides who gets a Ctrl-C and carries stop requests to running work. One SIGINT handler passes
 * the signal to the host's handler while a HostWork names a running session, else to Python's.
 * Ctrl-C, interrupt_session and the watchdog thread each leave a mark, which raise_if_stopped
 * turns into an exception after the work. HostWork objects nest: each saves the outer session and
 * count, and its destructor restores them.
 */
#include "interrupts.h"

#include <signal.h>

#include <atomic>
#include <chrono>

#include "crash_guard.h"
#include "failures.h"
#include "mex_host.h"

namespace mexhost::python {

namespace {

struct sigaction host_action {};
struct sigaction python_action {};
// The session whose work runs now (null: none), and what asked it to stop.
std::atomic<const void*> running_session{nullptr};
volatile sig_atomic_t interrupts = 0;  // Ctrl-C
std::atomic<bool> interrupt_asked{false};
std::atomic<bool> timed_out{false};

void on_interrupt(int signal, siginfo_t* info, void* context) {
  if (running_session.load(std::memory_order_relaxed) != nullptr) {
    interrupts = interrupts + 1;
    if ((host_action.sa_flags & SA_SIGINFO) != 0) {
      host_action.sa_sigaction(signal, info, context);
    } else {
      host_action.sa_handler(signal);
    }
  } else if ((python_action.sa_flags & SA_SIGINFO) != 0) {
    python_action.sa_sigaction(signal, info, context);
  } else if (python_action.sa_handler != SIG_IGN && python_action.sa_handler != SIG_DFL) {
    python_action.sa_handler(signal);
  } else if (python_action.sa_handler == SIG_DFL) {
    // SIGINT is blocked while its handler runs, so the raised one takes the default action once
    // this returns.
    sigaction(SIGINT, &python_action, nullptr);
    ::raise(SIGINT);
  }
}

}  // namespace

void install_signal_handlers() {
  install_crash_handlers();
  // Python's action must be read before the host's handler replaces it, and the host's before
  // on_interrupt does.
  sigaction(SIGINT, nullptr, &python_action);
  install_interrupt_handler();
  sigaction(SIGINT, nullptr, &host_action);
  struct sigaction action {};
  action.sa_sigaction = on_interrupt;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

bool interrupt_session(const void* session) {
  if (session == nullptr || running_session.load() != session) return false;
  interrupt_asked = true;
  request_interrupt();
  return true;
}

HostWork::HostWork(const void* session, std::optional<double> timeout)
    : outer_session_(running_session.load()), outer_interrupts_(interrupts) {
  interrupts = 0;
  running_session = session;
  // Nested work must not wipe a request already made to the outer work.
  if (outer_session_ == nullptr) {
    interrupt_asked = false;
    timed_out = false;
  }
  if (!timeout) return;
  const auto limit = std::chrono::duration<double>(*timeout);
  watchdog_.emplace([this, limit] {
    std::unique_lock<std::mutex> lock(mutex_);
    if (finished_.wait_for(lock, limit, [this] { return done_; })) return;
    // Done with mutex_ held, so whoever sets done_ waits until the request is complete.
    timed_out = true;
    request_interrupt();
  });
}

HostWork::~HostWork() {
  if (watchdog_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    finished_.notify_one();
    watchdog_->join();
  }
  running_session = outer_session_;
  // A Ctrl-C not yet raised passes outwards: 1 before and 1 inside make 2.
  interrupts = outer_interrupts_ + interrupts;
}

void HostWork::raise_if_stopped(bool failed, const std::string& message) {
  if (watchdog_) {  // no request from the watchdog after this
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    finished_.notify_one();
    watchdog_->join();
    watchdog_.reset();
  }
  const bool ctrl_c = interrupts != 0, asked = interrupt_asked.exchange(false), late = timed_out.exchange(false);
  if (!ctrl_c && !asked && !late) return;
  interrupts = 0;
  take_interrupt();
  // Ctrl-C raises even when the work succeeded.
  if (ctrl_c) raise_keyboard_interrupt();
  if (!failed) return;  // the work ended before it saw the request
  if (late) raise_timeout(message);
  raise_interrupted(message);
}

}  // namespace mexhost::python
