// What a plug-in changes of the process (rounding, traps, signal actions,
// standard streams, the working folder) is put back when its call ends, with
// a strict warning naming the change; a plug-in that ends the process ends
// only its call, and a forked child never comes back into the session.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <cfenv>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>

#include "errors.h"
#include "interpreter.h"
#include "mex_host.h"
#include "plugin_call.h"

namespace mexhost::testing {
namespace {

// What the host relies on, as the test can read it.
struct ProcessState {
  int rounding = 0;
  int traps = 0;
  unsigned mxcsr_control = 0;
  struct sigaction actions[NSIG] {};
  ino_t descriptors[3] = {};
  std::filesystem::path folder;

  static ProcessState now() {
    ProcessState s;
    s.rounding = std::fegetround();
    s.traps = fegetexcept();
    s.mxcsr_control = _mm_getcsr() & 0xffc0;
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, nullptr, &s.actions[signal]);
    for (int fd = 0; fd < 3; ++fd) {
      struct stat st {};
      s.descriptors[fd] = fstat(fd, &st) == 0 ? st.st_ino : 0;
    }
    s.folder = std::filesystem::current_path();
    return s;
  }
};

constexpr int kRestorer = 0x04000000;  // the kernel's SA_RESTORER flag, which the C library adds

::testing::AssertionResult same_state(const ProcessState& before, const ProcessState& after) {
  if (after.rounding != before.rounding) return ::testing::AssertionFailure() << "the rounding mode differs";
  if (after.traps != before.traps) return ::testing::AssertionFailure() << "the traps differ";
  if (after.mxcsr_control != before.mxcsr_control) return ::testing::AssertionFailure() << "MXCSR differs";
  for (int signal = 1; signal < NSIG; ++signal) {
    const struct sigaction &a = after.actions[signal], &b = before.actions[signal];
    const bool handler_kept = reinterpret_cast<void*>(a.sa_handler) == reinterpret_cast<void*>(b.sa_handler);
    const bool flags_kept =
        a.sa_handler == SIG_DFL || a.sa_handler == SIG_IGN || (a.sa_flags & ~kRestorer) == (b.sa_flags & ~kRestorer);
    if (!handler_kept || !flags_kept)
      return ::testing::AssertionFailure() << "the action of signal " << signal << " differs";
  }
  for (int fd = 0; fd < 3; ++fd)
    if (after.descriptors[fd] != before.descriptors[fd])
      return ::testing::AssertionFailure() << "descriptor " << fd << " differs";
  if (after.folder != before.folder) return ::testing::AssertionFailure() << "the folder is " << after.folder;
  return ::testing::AssertionSuccess();
}

// 1/3 as the plug-in computes it, in the host's rounding mode.
double third() {
  volatile double three = 3.0;
  return 1.0 / three;
}

// The next calls run as in a new session: the plug-in's own, another's.
void expect_the_host_serves_on(bool strict) {
  ArrayPtr none = text("none");
  CallOutcome again = call_plugin("changes_process", 1, {none.get()}, strict);
  ASSERT_TRUE(succeeded(again));
  EXPECT_EQ(again.console, "");
  EXPECT_EQ(mxGetScalar(again.results.at(0).get()), third());
  ArrayPtr word = text("next");
  CallOutcome other = call_plugin("echotext", 1, {word.get()}, strict);
  ASSERT_TRUE(succeeded(other));
  EXPECT_EQ(codes_of(other.results.at(0).get()), u"next");
}

struct Change {
  const char* name;
  const char* mode;
  const char* warning;        // what strict mode warns of, after "the plug-in changes_process "
  bool control_bits = false;  // traps and flushing, which valgrind's processor does not keep
};

std::ostream& operator<<(std::ostream& out, const Change& c) { return out << c.name; }

class ChangedProcessState : public ::testing::TestWithParam<std::tuple<Change, bool>> {
 protected:
  void SetUp() override { test_loader(); }  // the host's signal policy, before the state is read
};

TEST_P(ChangedProcessState, IsPutBackAfterTheCallWithAStrictWarning) {
  const auto& [c, strict] = GetParam();
  if (c.control_bits && under_valgrind()) GTEST_SKIP() << "valgrind's processor keeps no traps nor flushing to zero";
  struct sigaction interrupt {};
  if (std::string_view(c.mode) == "ignore_interrupts" && sigaction(SIGINT, nullptr, &interrupt) == 0 &&
      interrupt.sa_handler == SIG_IGN)
    GTEST_SKIP() << "SIGINT is ignored already (the tests run as a background job), so ignoring it changes nothing";
  const ProcessState before = ProcessState::now();
  ArrayPtr mode = text(c.mode);
  CallOutcome outcome = call_plugin("changes_process", 1, {mode.get()}, strict);
  EXPECT_TRUE(same_state(before, ProcessState::now()));
  if (strict) {
    std::string warning = "Strict check: the plug-in changes_process " + std::string(c.warning);
    if (warning.ends_with("put back ")) warning += before.folder.string() + ".";  // the folder it was in
    EXPECT_TRUE(warned_with(outcome, warning));
  } else {
    EXPECT_TRUE(succeeded(outcome));
    EXPECT_EQ(outcome.console, "");
  }
  expect_the_host_serves_on(strict);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedProcessState,
    ::testing::Combine(
        ::testing::Values(
            Change{"RoundingMode", "round_upward",
                   "changed the floating-point environment (rounding upward); the host put it back."},
            Change{"Traps", "trap_division",
                   "changed the floating-point environment (traps of division by zero); the host put it back.", true},
            Change{"FlushToZero", "flush_to_zero",
                   "changed the floating-point environment (flush to zero; denormals as zero); the host put it "
                   "back.",
                   true},
            Change{"FaultAction", "default_segv", "changed the action of SIGSEGV; the host put it back."},
            Change{"InterruptIgnored", "ignore_interrupts", "changed the action of SIGINT; the host put it back."},
            Change{"PipeAction", "handle_pipe", "changed the action of SIGPIPE; the host put it back."},
            Change{"OutputClosed", "close_output", "closed standard output; the host put it back."},
            Change{"OutputStreamClosed", "fclose_output", "closed standard output; the host kept it open."},
            Change{"OutputReopened", "reopen_output", "redirected standard output; the host put it back."},
            Change{"ErrorRedirected", "redirect_error", "redirected standard error; the host put it back."},
            Change{"Folder", "change_folder", "changed the working folder to /; the host put back "},
            Change{"FolderThroughTheCppRuntime", "change_folder_in_cpp",
                   "changed the working folder to /; the host put back "}),
        ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Strict" : "Lenient");
    });

struct Ending {
  const char* name;
  const char* mode;
  const char* call;  // as the message names it
};

std::ostream& operator<<(std::ostream& out, const Ending& e) { return out << e.name; }

class EndingTheProcess : public ::testing::TestWithParam<std::tuple<Ending, bool>> {
 protected:
  void SetUp() override { test_loader(); }  // the host's signal policy, before the state is read
};

TEST_P(EndingTheProcess, EndsOnlyTheCall) {
  const auto& [e, strict] = GetParam();
  const ProcessState before = ProcessState::now();
  ArrayPtr mode = text(e.mode);
  EXPECT_TRUE(failed_with(call_plugin("changes_process", 1, {mode.get()}, strict),
                          "The plug-in \"changes_process\" called " + std::string(e.call) +
                              " to end the process; the host ended only its call."));
  EXPECT_TRUE(same_state(before, ProcessState::now()));
  expect_the_host_serves_on(strict);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EndingTheProcess,
    ::testing::Combine(::testing::Values(Ending{"Exit", "exit", "exit(3)"},
                                         Ending{"UnderscoreExit", "underscore_exit", "_exit(4)"},
                                         Ending{"CapitalExit", "capital_exit", "_Exit(5)"},
                                         Ending{"QuickExit", "quick_exit", "quick_exit(6)"},
                                         Ending{"StdExit", "std_exit", "exit(7)"},
                                         Ending{"ExitInALibraryOfThePlugin", "exit_in_library", "exit(8)"}),
                       ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Strict" : "Lenient");
    });

// A thread of the plug-in that ends the process ends itself; the call goes on.
TEST(EndingTheProcess, FromAThreadOfThePluginEndsThatThread) {
  ArrayPtr mode = text("exit_in_thread");
  CallOutcome outcome = call_plugin("changes_process", 1, {mode.get()});
  ASSERT_TRUE(succeeded(outcome));
  EXPECT_EQ(mxGetScalar(outcome.results.at(0).get()), third());
}

// The child of a fork that returns into the host ends there: the parent sees
// it end with status 1, and the session's next statement runs once.
TEST(ForkedPlugin, ItsChildEndsWhenItReturnsIntoTheHost) {
  if (under_valgrind()) GTEST_SKIP() << "memcheck checks the child's memory at its end, in the middle of a call";
  const std::filesystem::path log = std::filesystem::temp_directory_path() / "forked_plugin_log.txt";
  std::filesystem::remove(log);
  lang::Interpreter interpreter(test_loader());
  ConsoleCapture console;
  interpreter.run("status = changes_process('fork'); f = fopen('" + log.string() +
                  "', 'a'); fprintf(f, 'after the call\\n'); fclose(f); disp(status)");
  EXPECT_EQ(console.bytes(), "1\n");
  std::ifstream in(log);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "after the call\n");
  std::filesystem::remove(log);
}

extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

// A longjmp out of a call the plug-in made through the host leaves the
// session's frames and call depth as they were: its variables are the
// user's, and more such calls than calls may nest all run.
TEST(JumpOutOfANestedCall, LeavesTheSessionsFramesAndDepthAsTheyWere) {
  if (under_valgrind()) GTEST_SKIP() << "memcheck counts the memory of the frames the jump skipped as leaks";
  // What the skipped frames held is lost with them: the leak checker of a
  // sanitizer build ignores what is made meanwhile.
  if (__lsan_disable != nullptr) __lsan_disable();
  for (bool strict : {true, false}) {
    lang::Interpreter interpreter(test_loader(strict));
    ConsoleCapture console;
    interpreter.run("x = 7;");
    if (strict) {
      EXPECT_THROW(interpreter.run("y = changes_process('jump_out_of_nested');"), lang::RunError);
      interpreter.run("disp(x)");
      EXPECT_EQ(console.bytes(), "7\n");
    } else {
      interpreter.run("for k = 1:70, y = changes_process('jump_out_of_nested'); end, disp(x), disp(y)");
      EXPECT_EQ(console.bytes(), "7\n2\n");
    }
    interpreter.run("z = echotext('next');");
  }
  if (__lsan_enable != nullptr) __lsan_enable();
}

// The session's variables and its next statements after an exit.
TEST(EndingTheProcess, LeavesTheWorkspaceAsItWas) {
  lang::Interpreter interpreter(test_loader());
  ConsoleCapture console;
  interpreter.run("x = [1 2 3];");
  EXPECT_THROW(interpreter.run("y = changes_process('exit');"), lang::RunError);
  interpreter.run("disp(x), disp(exist('y'))");
  EXPECT_EQ(console.bytes(), "   1   2   3\n0\n");
}

}  // namespace
}  // namespace mexhost::testing
