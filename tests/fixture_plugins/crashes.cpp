// crashes(mode): ends its call with the fault mode names, after making an
// array and taking a scratch block, so that tests can see the host contain
// it. "return_made" returns the array the latest crashed call made;
// interrupt modes raise SIGINT as a Ctrl-C during the call would.
#undef NDEBUG
#include <sys/mman.h>
#include <unistd.h>

#include <cassert>
#include <cfenv>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "mex.h"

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

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  (void)nlhs;
  char mode[32];
  mxGetString_730(prhs[0], mode, sizeof mode);
  if (std::strcmp(mode, "return_made") == 0) {
    plhs[0] = made;
    return;
  }
  if (std::strcmp(mode, "interrupt_then_print") == 0) {
    std::raise(SIGINT);
    mexPrintf("printed after the interrupt\n");
    return;
  }
  if (std::strcmp(mode, "interrupt_then_return") == 0) {
    std::raise(SIGINT);
    plhs[0] = mxCreateDoubleMatrix_730(1, 1, mxREAL);
    return;
  }
  if (std::strcmp(mode, "interrupt_twice") == 0) {
    std::raise(SIGINT);
    std::raise(SIGINT);
    return;
  }
  made = mxCreateDoubleMatrix_730(1, 1, mxREAL);
  plhs[0] = made;
  mxCalloc(8, 1);
  if (std::strcmp(mode, "segv") == 0) {
    *forbidden_page() = 1;
  } else if (std::strcmp(mode, "bus") == 0) {
    volatile char c = *page_past_the_end();
    (void)c;
  } else if (std::strcmp(mode, "ill") == 0) {
    __builtin_trap();
  } else if (std::strcmp(mode, "fpe") == 0) {
    feenableexcept(FE_DIVBYZERO);
    volatile double zero = 0.0;
    volatile double infinite = 1.0 / zero;
    (void)infinite;
  } else if (std::strcmp(mode, "abort") == 0) {
    std::abort();
  } else if (std::strcmp(mode, "assert") == 0) {
    assert(nrhs == 1000);
  } else if (std::strcmp(mode, "stack") == 0) {
    recurse(0);
  }
  mexErrMsgTxt("No such crash!");
}
