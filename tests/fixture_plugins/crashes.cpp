// crashes(mode): ends its call with the fault mode names, after making an
// array and taking a scratch block, so that tests can see the host contain
// it. "return_made" returns the array the latest crashed call made;
// interrupt modes raise SIGINT as a Ctrl-C during the call would.
#undef NDEBUG
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cassert>
#include <cfenv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mex.h"
#include "probe_table.h"

namespace {

mxArray* made;  // what the latest crashing call made, kept past its end on purpose

// Deeper than any stack: the bound only tells the compiler that it ends.
int recurse(int depth) {
  if (depth == 1 << 30) return 0;
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  return recurse(depth + 1) + frame[0];
}

// A page no access is allowed to: writing it is a segmentation fault (and
// not a null pointer, which the sanitizers would report first).
volatile int* forbidden_page() {
  return static_cast<volatile int*>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
}

// A page of a file that has no bytes behind it: reading it is a bus error.
char* page_past_the_end() {
  int fd = memfd_create("crashes", 0);
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  return static_cast<char*>(page);
}

void return_made(int, mxArray* plhs[], int, const mxArray*[]) { plhs[0] = made; }

void interrupt_then_print(int, mxArray*[], int, const mxArray*[]) {
  std::raise(SIGINT);
  mexPrintf("printed after the interrupt\n");
}

void interrupt_then_return(int, mxArray* plhs[], int, const mxArray*[]) {
  std::raise(SIGINT);
  plhs[0] = mxCreateDoubleMatrix_730(1, 1, mxREAL);
}

// Runs its own code until it is abandoned.
void spin() {
  volatile unsigned turn = 0;
  for (;;) turn = turn + 1;
}

void interrupt_twice(int, mxArray*[], int, const mxArray*[]) {
  std::raise(SIGINT);
  std::raise(SIGINT);
  spin();
}

void interrupt_then_count(int, mxArray*[], int, const mxArray* prhs[]) {
  std::raise(SIGINT);
  for (;;) mxGetNumberOfElements(prhs[0]);
}

// Allocates and frees in the C library and the C++ runtime, never calling the
// host, until a second interrupt (from the test) abandons it.
void interrupt_then_allocate(int, mxArray*[], int, const mxArray*[]) {
  std::raise(SIGINT);
  for (unsigned turn = 0;; ++turn) {
    std::vector<double> numbers(1 + turn % 4096, 1.0);
    void* block = std::malloc(1 + (turn * 7919) % 65536);
    std::memset(block, static_cast<int>(turn), 1);
    std::free(block);
    volatile double last = numbers.back();
    (void)last;
  }
}

// thread_calls_later(go, done): a thread of its own waits for a byte on the
// descriptor go, then calls the host, then marks done (a byte on done) as it
// ends, however it ends; thread_outcome gives whether the host's function
// returned to it.
volatile int thread_got_through = 0;

void note_thread_end(void* done) {
  char byte = 1;
  ssize_t ignored = write(static_cast<int>(reinterpret_cast<std::intptr_t>(done)), &byte, 1);
  (void)ignored;
}

struct Descriptors {
  int go, done;
};
Descriptors descriptors;

void* call_later(void*) {
  pthread_cleanup_push(note_thread_end, reinterpret_cast<void*>(static_cast<std::intptr_t>(descriptors.done)));
  char byte;
  if (read(descriptors.go, &byte, 1) == 1) {
    mxArray* made = mxCreateDoubleMatrix_730(1, 1, mxREAL);
    thread_got_through = made != nullptr ? 1 : 0;
  }
  pthread_cleanup_pop(1);
  return nullptr;
}

void thread_calls_later(int, mxArray*[], int, const mxArray* prhs[]) {
  const double* fds = mxGetPr(prhs[1]);
  descriptors = {static_cast<int>(fds[0]), static_cast<int>(fds[1])};
  thread_got_through = 0;
  pthread_t thread;
  if (pthread_create(&thread, nullptr, call_later, nullptr) == 0) pthread_detach(thread);
}

void thread_outcome(int, mxArray* plhs[], int, const mxArray*[]) { plhs[0] = mxCreateDoubleScalar(thread_got_through); }

void segv(int, mxArray*[], int, const mxArray*[]) { *forbidden_page() = 1; }

void bus(int, mxArray*[], int, const mxArray*[]) {
  volatile char c = *page_past_the_end();
  (void)c;
}

void ill(int, mxArray*[], int, const mxArray*[]) { __builtin_trap(); }

void fpe(int, mxArray*[], int, const mxArray*[]) {
  feenableexcept(FE_DIVBYZERO);
  volatile double zero = 0.0;
  volatile double infinite = 1.0 / zero;
  (void)infinite;
}

void abort_call(int, mxArray*[], int, const mxArray*[]) { std::abort(); }

void failed_assertion(int, mxArray*[], int nrhs, const mxArray*[]) { assert(nrhs == 1000); }

void stack(int, mxArray*[], int, const mxArray*[]) { recurse(0); }

// Probes that return, or end their call by an interrupt.
const NamedProbe kCalls[] = {
    {"return_made", return_made},
    {"interrupt_then_print", interrupt_then_print},
    {"interrupt_then_return", interrupt_then_return},
    {"interrupt_twice", interrupt_twice},
    {"interrupt_then_count", interrupt_then_count},
    {"interrupt_then_allocate", interrupt_then_allocate},
    {"thread_calls_later", thread_calls_later},
    {"thread_outcome", thread_outcome},
};

// Probes that crash, run after the call has made an array and taken a block.
const NamedProbe kCrashes[] = {
    {"segv", segv},   {"bus", bus}, {"ill", ill}, {"fpe", fpe}, {"abort", abort_call}, {"assert", failed_assertion},
    {"stack", stack},
};

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  char mode[32];
  mxGetString_730(prhs[0], mode, sizeof mode);
  if (Probe call = find_probe(kCalls, sizeof kCalls / sizeof kCalls[0], mode)) {
    call(nlhs, plhs, nrhs, prhs);
    return;
  }
  made = mxCreateDoubleMatrix_730(1, 1, mxREAL);
  plhs[0] = made;
  mxCalloc(8, 1);
  if (Probe crash = find_probe(kCrashes, sizeof kCrashes / sizeof kCrashes[0], mode)) crash(nlhs, plhs, nrhs, prhs);
  mexErrMsgTxt("No such crash!");
}
