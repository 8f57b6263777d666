// Contains a fault inside a plug-in: while a guarded body runs on the thread
// that started it, a fault signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT)
// returns control to the guard instead of ending the process, and a second
// interrupt (SIGINT) during the same body does the same. Outside a guarded
// body the handlers step aside, so a fault of the host itself still ends the
// process as loudly as before.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mexhost {

// Process-wide policy, so the program (and a test's main) calls these once,
// before any plug-in runs. install_crash_handlers sets up an alternate
// signal stack for the calling thread, so that a stack overflow is caught too.
void install_crash_handlers();
// SIGINT asks the host to stop (request_interrupt); during a guarded body it
// also says that the request is pending, and a second one abandons the body.
void install_interrupt_handler();
// Where the host's notices while it goes on are written (a pending
// interrupt, a plug-in's thread that ended itself, a plug-in's fork child
// that came back): standard error, unless another descriptor is named (the
// Python module's pipe to sys.stderr). Safe in a signal handler.
void set_notice_descriptor(int descriptor);
int notice_descriptor();

// The code that is a plug-in's own (the executable segments of a plug-in and
// of the libraries its loading brought in, base their load address): a
// second interrupt abandons a guarded body at once only while it runs there;
// elsewhere (the C library, the host) as soon as it is back, and a third
// interrupt at once.
void add_plugin_code(std::uintptr_t begin, std::uintptr_t end, std::uintptr_t base);
void forget_plugin_code(std::uintptr_t base);  // the plug-in was unloaded

// The signal that ended a guarded body, or the C library function it called
// to end the process (exit, _exit, _Exit, quick_exit), which ended only the
// body: then signal is 0.
struct Crash {
  int signal = 0;
  bool stack_overflow = false;  // a SIGSEGV just below the stack in use
  const char* exit_function = nullptr;
  int exit_status = 0;
  std::uintptr_t address = 0;      // a SIGSEGV's or SIGBUS's faulting address; 0 for other signals
  bool write = false;              // the access was a write (where the processor says)
  std::uintptr_t instruction = 0;  // the faulting instruction's address; 0 where not known
};

// "a segmentation fault (SIGSEGV)", "a stack overflow (SIGSEGV)", ...
std::string describe(const Crash& crash);

// True while a guarded body runs on the calling thread.
bool guarding_this_thread();
// Ends the guarded body running on the calling thread, which called
// function(status) to end the process: run_guarded gives it as the crash.
[[noreturn]] void end_guarded_body(const char* function, int status);

// Runs body(context), which must not throw. Gives the crash that ended it,
// or none when it returned. What the body had under way is abandoned: no
// destructor of its frames runs.
std::optional<Crash> run_guarded(void (*body)(void*), void* context);

template <typename Body>
std::optional<Crash> run_guarded(Body& body) {
  return run_guarded([](void* b) { (*static_cast<Body*>(b))(); }, &body);
}

}  // namespace mexhost
