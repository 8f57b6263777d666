// changes_process(mode): changes what of the process the host relies on, or
// ends the process, in the way mode names, then returns 1/3 as it computes
// it then (a changed rounding mode shows in its last digit). "fork" returns
// the status its child process ended with, as the parent sees it;
// "jump_out_of_nested" returns 2.
#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <cfenv>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "mex.h"
#include "probe_table.h"

extern "C" void ends_process(int status);  // in a library of its own

namespace {

void round_upward(int, mxArray*[], int, const mxArray*[]) { std::fesetround(FE_UPWARD); }

void trap_division(int, mxArray*[], int, const mxArray*[]) { feenableexcept(FE_DIVBYZERO); }

void flush_to_zero(int, mxArray*[], int, const mxArray*[]) { _mm_setcsr(_mm_getcsr() | 0x8040); }

void default_segv(int, mxArray*[], int, const mxArray*[]) { std::signal(SIGSEGV, SIG_DFL); }

void ignore_interrupts(int, mxArray*[], int, const mxArray*[]) {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigaction(SIGINT, &action, nullptr);
}

void on_pipe(int) {}

void handle_pipe(int, mxArray*[], int, const mxArray*[]) { std::signal(SIGPIPE, on_pipe); }

void close_output(int, mxArray*[], int, const mxArray*[]) { close(1); }

void fclose_output(int, mxArray*[], int, const mxArray*[]) { std::fclose(stdout); }

void reopen_output(int, mxArray*[], int, const mxArray*[]) {
  if (std::freopen("/dev/null", "w", stdout) != nullptr) std::printf("into the void\n");
}

void redirect_error(int, mxArray*[], int, const mxArray*[]) {
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 2);
  close(null);
}

void change_folder(int, mxArray*[], int, const mxArray*[]) {
  if (chdir("/") != 0) mexErrMsgTxt("chdir failed!");
}

void change_folder_in_cpp(int, mxArray*[], int, const mxArray*[]) { std::filesystem::current_path("/"); }

void call_exit(int, mxArray*[], int, const mxArray*[]) { exit(3); }

void call_underscore_exit(int, mxArray*[], int, const mxArray*[]) { _exit(4); }

void call_capital_exit(int, mxArray*[], int, const mxArray*[]) { _Exit(5); }

void call_quick_exit(int, mxArray*[], int, const mxArray*[]) { std::quick_exit(6); }

void call_std_exit(int, mxArray*[], int, const mxArray*[]) { std::exit(7); }

void exit_in_library(int, mxArray*[], int, const mxArray*[]) { ends_process(8); }

void* exiting_thread(void*) { exit(9); }

void exit_in_thread(int, mxArray*[], int, const mxArray*[]) {
  pthread_t thread;
  if (pthread_create(&thread, nullptr, exiting_thread, nullptr) == 0) pthread_join(thread, nullptr);
}

// The child returns into the host as the parent does; the parent waits for it.
void fork_and_return(int, mxArray* plhs[], int, const mxArray*[]) {
  const pid_t child = fork();
  if (child == 0) return;
  int status = 0;
  waitpid(child, &status, 0);
  plhs[0] = mxCreateDoubleScalar(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// jump_out_of_nested calls the plug-in itself through the host, and that
// call (jump_back) jumps back out of it, past the host's frames.
jmp_buf nested_return;

void jump_out_of_nested(int, mxArray* plhs[], int, const mxArray*[]) {
  if (setjmp(nested_return) == 0) {
    mxArray* mode = mxCreateString("jump_back");
    mexCallMATLAB(0, nullptr, 1, &mode, "changes_process");
  }
  plhs[0] = mxCreateDoubleScalar(2.0);
}

void jump_back(int, mxArray*[], int, const mxArray*[]) { longjmp(nested_return, 1); }

const NamedProbe kProbes[] = {
    {"round_upward", round_upward},
    {"trap_division", trap_division},
    {"flush_to_zero", flush_to_zero},
    {"default_segv", default_segv},
    {"ignore_interrupts", ignore_interrupts},
    {"handle_pipe", handle_pipe},
    {"close_output", close_output},
    {"fclose_output", fclose_output},
    {"reopen_output", reopen_output},
    {"redirect_error", redirect_error},
    {"change_folder", change_folder},
    {"change_folder_in_cpp", change_folder_in_cpp},
    {"exit", call_exit},
    {"underscore_exit", call_underscore_exit},
    {"capital_exit", call_capital_exit},
    {"quick_exit", call_quick_exit},
    {"std_exit", call_std_exit},
    {"exit_in_library", exit_in_library},
    {"exit_in_thread", exit_in_thread},
    {"fork", fork_and_return},
    {"jump_out_of_nested", jump_out_of_nested},
    {"jump_back", jump_back},
};

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  char mode[32];
  mxGetString_730(prhs[0], mode, sizeof mode);
  if (Probe probe = find_probe(kProbes, sizeof kProbes / sizeof kProbes[0], mode)) probe(nlhs, plhs, nrhs, prhs);
  if (plhs[0] == nullptr) {
    volatile double three = 3.0;
    plhs[0] = mxCreateDoubleScalar(1.0 / three);
  }
}
