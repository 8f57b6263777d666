#include "crash_guard.h"

#include <errno.h>
#include <pthread.h>
#include <semaphore.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <cfenv>
#include <cstdint>
#include <cstring>

#include "mex_host.h"

namespace mexhost {

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

constexpr char kInterruptPending[] =
    "Interrupt pending: the plug-in stops at its next call into the host; press Ctrl-C again to abandon it.\n";

// The guarded body now running, read by the handlers. Plain globals: the
// handlers run on the guarded thread itself, between its instructions.
struct Guard {
  sigjmp_buf* volatile jump = nullptr;  // null while no body runs
  pthread_t thread{};
  std::uintptr_t stack_top = 0;  // an address in the guard's own frame
  volatile sig_atomic_t signal = 0;
  volatile sig_atomic_t stack_overflow = 0;
  volatile sig_atomic_t interrupts = 0;  // SIGINTs seen while the body runs
  const char* exit_function = nullptr;   // set when the body called it to end the process
  int exit_status = 0;
  std::uintptr_t address = 0;  // of a SIGSEGV or SIGBUS: the address the access faulted on
  bool write = false;
  std::uintptr_t instruction = 0;
};

Guard guard;
volatile sig_atomic_t notices_to = STDERR_FILENO;
struct sigaction previous_actions[NSIG];
std::uintptr_t stack_reach = 0;  // how far below the guard a stack may grow
alignas(16) char alternate_stack[64 * 1024];

// The code of plug-ins and of the libraries their loading brought in. A
// second interrupt abandons a body at once only while it runs there: in the
// C library or the host (inside malloc, holding a lock) the jump would leave
// them half done. Entries are only added, or emptied when a plug-in goes.
struct CodeRange {
  std::uintptr_t begin = 0, end = 0, base = 0;
};
constexpr std::size_t kMaxCodeRanges = 256;
CodeRange code_ranges[kMaxCodeRanges];
volatile sig_atomic_t code_range_count = 0;

bool in_plugin_code(std::uintptr_t address) {
  for (sig_atomic_t i = 0; i < code_range_count; ++i)
    if (address >= code_ranges[i].begin && address < code_ranges[i].end) return true;
  return false;
}

constexpr char kAbandonWaits[] =
    "The plug-in is abandoned as soon as it runs its own code again (now it is in the C library or the host); "
    "press Ctrl-C a third time to abandon it at once.\n";

// While an abandonment waits for the body to be in its own code, a thread
// of the host's signals it every few milliseconds to look again.
sem_t ticker_wake;
volatile sig_atomic_t abandon_waits = 0;
volatile sig_atomic_t tick = 0;  // the interrupt now handled is the ticker's look, not a Ctrl-C

void* tick_while_abandon_waits(void*) {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  for (;;) {
    while (sem_wait(&ticker_wake) != 0) {
    }
    while (abandon_waits != 0 && guard.jump != nullptr) {
      const timespec pause{0, 2 * 1000 * 1000};
      nanosleep(&pause, nullptr);
      if (abandon_waits == 0 || guard.jump == nullptr) break;
      tick = 1;
      pthread_kill(guard.thread, SIGINT);
    }
  }
  return nullptr;
}

[[noreturn]] void jump_back(int signal, bool stack_overflow) {
  guard.signal = signal;
  guard.stack_overflow = stack_overflow ? 1 : 0;
  siglongjmp(*guard.jump, 1);
}

// Whether the faulting access was a write, and the instruction that made it,
// from the processor's report where the kernel gives it.
void note_faulting_access(void* context) {
#if defined(__x86_64__)
  const auto* registers = static_cast<const ucontext_t*>(context)->uc_mcontext.gregs;
  guard.write = (registers[REG_ERR] & 2) != 0;  // the page fault's error code: bit 1, a write
  guard.instruction = static_cast<std::uintptr_t>(registers[REG_RIP]);
#else
  (void)context;
  guard.write = true;  // not known: said as a write, the likelier
  guard.instruction = 0;
#endif
}

void on_fault(int signal, siginfo_t* info, void* context) {
  if (guarding_this_thread()) {
    // A fault signal that was sent, not raised by the processor: a handler
    // put before this one (Python's faulthandler) passing the fault on. It
    // steps aside as it does, so when this returns the instruction faults
    // again, into this handler with the faulting address.
    if ((signal == SIGSEGV || signal == SIGBUS) && info->si_code <= 0) return;
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    guard.address = signal == SIGSEGV || signal == SIGBUS ? address : 0;
    note_faulting_access(context);
    jump_back(signal, signal == SIGSEGV && address < guard.stack_top && guard.stack_top - address < stack_reach);
  }
  // Not a plug-in's: back to the action there was before, so that the host's
  // own fault ends the process as it would have without this handler. A fault
  // recurs when the handler returns; a signal that was sent is sent again.
  sigaction(signal, &previous_actions[signal], nullptr);
  if (info->si_code <= 0) ::raise(signal);
}

void on_interrupt(int, siginfo_t*, void* context) {
  const int saved_errno = errno;
  const bool looking = tick != 0;
  tick = 0;
  if (guard.jump != nullptr && !pthread_equal(pthread_self(), guard.thread)) {
    pthread_kill(guard.thread, SIGINT);  // only the guarded thread can abandon its body
  } else if (guard.jump == nullptr) {
    if (!looking) request_interrupt();
  } else {
    if (!looking) guard.interrupts = guard.interrupts + 1;
    const auto address = static_cast<std::uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
    if (guard.interrupts >= 3 || (guard.interrupts == 2 && in_plugin_code(address))) jump_back(SIGINT, false);
    if (!looking) {
      const bool waits = guard.interrupts == 2;
      const char* notice = waits ? kAbandonWaits : kInterruptPending;
      ssize_t ignored = write(notices_to, notice, std::strlen(notice));
      (void)ignored;
      if (waits) {
        abandon_waits = 1;
        sem_post(&ticker_wake);
      }
      request_interrupt();
    }
  }
  errno = saved_errno;
}

// After a jump out of a handler the signal it handled is still blocked.
void unblock_handled_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kFaultSignals) sigaddset(&set, s);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

bool guarding_this_thread() { return guard.jump != nullptr && pthread_equal(pthread_self(), guard.thread); }

void end_guarded_body(const char* function, int status) {
  guard.exit_function = function;
  guard.exit_status = status;
  jump_back(0, false);
}

void install_crash_handlers() {
  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  sigaltstack(&stack, nullptr);

  rlimit limit{};
  constexpr std::uintptr_t kMaxReach = std::uintptr_t{1} << 30;
  stack_reach = getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur < kMaxReach ? limit.rlim_cur : kMaxReach;
  stack_reach += 1 << 20;  // the guard page and what a frame may skip past it

  struct sigaction action {};
  action.sa_sigaction = on_fault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int s : kFaultSignals) sigaction(s, &action, &previous_actions[s]);
}

void set_notice_descriptor(int descriptor) { notices_to = descriptor; }
int notice_descriptor() { return notices_to; }

void add_plugin_code(std::uintptr_t begin, std::uintptr_t end, std::uintptr_t base) {
  if (static_cast<std::size_t>(code_range_count) == kMaxCodeRanges) return;
  code_ranges[code_range_count] = {begin, end, base};
  code_range_count = code_range_count + 1;
}

void forget_plugin_code(std::uintptr_t base) {
  for (sig_atomic_t i = 0; i < code_range_count; ++i)
    if (code_ranges[i].base == base) code_ranges[i].begin = code_ranges[i].end = 0;
}

void install_interrupt_handler() {
  take_interrupt();  // makes the host's state, so the handler only stores a flag
  static const bool ticker_started = [] {
    sem_init(&ticker_wake, 0, 0);
    pthread_t ticker;
    if (pthread_create(&ticker, nullptr, tick_while_abandon_waits, nullptr) == 0) pthread_detach(ticker);
    return true;
  }();
  (void)ticker_started;
  struct sigaction action {};
  action.sa_sigaction = on_interrupt;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;  // no restart: a read at the prompt returns, to see the request
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous_actions[SIGINT]);
}

std::string describe(const Crash& crash) {
  switch (crash.signal) {
    case SIGSEGV: return crash.stack_overflow ? "a stack overflow (SIGSEGV)" : "a segmentation fault (SIGSEGV)";
    case SIGBUS: return "a bus error (SIGBUS)";
    case SIGILL: return "an illegal instruction (SIGILL)";
    case SIGFPE: return "an arithmetic trap (SIGFPE)";
    case SIGABRT: return "an abort (SIGABRT), such as a failed assertion";
    case SIGINT: return "a second interrupt (SIGINT)";
    case 0:
      if (crash.exit_function != nullptr)
        return "its call of " + std::string(crash.exit_function) + "(" + std::to_string(crash.exit_status) + ")";
      [[fallthrough]];
    default: return "signal " + std::to_string(crash.signal);
  }
}

std::optional<Crash> run_guarded(void (*body)(void*), void* context) {
  // A body may run a guarded body of its own (a host function loading a plug-in).
  sigjmp_buf* const outer_jump = guard.jump;
  const pthread_t outer_thread = guard.thread;
  const std::uintptr_t outer_stack_top = guard.stack_top;
  const sig_atomic_t outer_interrupts = guard.interrupts;
  auto restore_outer = [&] {
    guard.jump = outer_jump;
    guard.thread = outer_thread;
    guard.stack_top = outer_stack_top;
    guard.interrupts = outer_interrupts;
  };
  // No signal mask saved: that costs a system call per plug-in call; the
  // landing unblocks the handled signals instead.
  sigjmp_buf jump;
  if (sigsetjmp(jump, 0) != 0) {
    Crash crash{guard.signal, guard.stack_overflow != 0, guard.exit_function, guard.exit_status, guard.address,
                guard.write,  guard.instruction};
    guard.exit_function = nullptr;
    abandon_waits = 0;
    restore_outer();
    unblock_handled_signals();
    std::fesetenv(FE_DFL_ENV);  // a plug-in that trapped may have unmasked the traps
    return crash;
  }
  guard.thread = pthread_self();
  guard.stack_top = reinterpret_cast<std::uintptr_t>(&jump);
  guard.interrupts = 0;
  guard.jump = &jump;
  body(context);
  abandon_waits = 0;
  restore_outer();
  return std::nullopt;
}

}  // namespace mexhost
