// A plug-in that crashes ends its own call with an error that names it and
// the signal; what the call made is abandoned, and the calls that follow run.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "crash_guard.h"
#include "errors.h"
#include "interpreter.h"
#include "mex_host.h"
#include "plugin_call.h"

namespace mexhost::testing {
namespace {

struct Crash {
  const char* name;
  const char* mode;
  const char* ended_by;
};

std::ostream& operator<<(std::ostream& out, const Crash& c) { return out << c.name; }

std::string crash_message(const std::string& ended_by) {
  return "The call of plug-in \"crashes\" was ended by " + ended_by +
         ". What the call made is abandoned, not freed, and the host's state may be damaged: save your work "
         "and restart.";
}

// The calls that must work after a crash: the error call's unwinding, a
// plain call, and another plug-in.
void expect_the_host_serves_on(bool strict) {
  ArrayPtr raise = text("raise_empty");
  EXPECT_TRUE(failed_with(call_plugin("misbehaves", 1, {raise.get()}, strict),
                          "The plug-in \"misbehaves\" raised an error without a message."));
  ArrayPtr fine = text("fine");
  CallOutcome same = call_plugin("misbehaves", 1, {fine.get()}, strict);
  ASSERT_TRUE(succeeded(same));
  EXPECT_EQ(codes_of(same.results.at(0).get()), u"none");
  ArrayPtr word = text("next");
  CallOutcome other = call_plugin("echotext", 1, {word.get()}, strict);
  ASSERT_TRUE(succeeded(other));
  EXPECT_EQ(codes_of(other.results.at(0).get()), u"next");
}

class CrashingPlugin : public ::testing::TestWithParam<std::tuple<Crash, bool>> {
 protected:
  void SetUp() override {
    if (under_valgrind()) GTEST_SKIP() << "memcheck reports the deliberate fault as its own finding";
  }
};

TEST_P(CrashingPlugin, EndsItsCallAbandonsWhatItMadeAndTheNextCallsRun) {
  const auto& [c, strict] = GetParam();
  ArrayPtr mode = text(c.mode);
  CallOutcome crashed = call_plugin("crashes", 1, {mode.get()}, strict);
  EXPECT_TRUE(failed_with(crashed, crash_message(c.ended_by)));

  // The array the crashed call made no longer exists for the host.
  ArrayPtr made = text("return_made");
  EXPECT_TRUE(failed_with(call_plugin("crashes", 1, {made.get()}, strict),
                          "Result 1 is a handle to an array that does not exist (destroyed, or not made by this "
                          "host)."));
  expect_the_host_serves_on(strict);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, CrashingPlugin,
    ::testing::Combine(::testing::Values(Crash{"SegmentationFault", "segv", "a segmentation fault (SIGSEGV)"},
                                         Crash{"BusError", "bus", "a bus error (SIGBUS)"},
                                         Crash{"IllegalInstruction", "ill", "an illegal instruction (SIGILL)"},
                                         Crash{"FloatingPointTrap", "fpe", "an arithmetic trap (SIGFPE)"},
                                         Crash{"Abort", "abort", "an abort (SIGABRT), such as a failed assertion"},
                                         Crash{"FailedAssertion", "assert",
                                               "an abort (SIGABRT), such as a failed assertion"},
                                         Crash{"StackOverflow", "stack", "a stack overflow (SIGSEGV)"}),
                       ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Strict" : "Lenient");
    });

// Ctrl-C during a call (the plug-in raises SIGINT itself): the plug-in is
// stopped at its next call of any host function, or abandoned at a second one.
struct Interrupt {
  const char* name;
  const char* mode;
  const char* message;  // null: the call succeeds
  bool left_pending;
};

std::ostream& operator<<(std::ostream& out, const Interrupt& i) { return out << i.name; }

class InterruptedPlugin : public ::testing::TestWithParam<std::tuple<Interrupt, bool>> {
 protected:
  static void SetUpTestSuite() { install_interrupt_handler(); }
  void SetUp() override { reset_host_state(); }
};

TEST_P(InterruptedPlugin, StopsAtTheNextHostCallAndTheNextCallsRun) {
  const auto& [i, strict] = GetParam();
  ArrayPtr mode = text(i.mode);
  CallOutcome outcome = call_plugin("crashes", 1, {mode.get()}, strict);
  if (i.message != nullptr) {
    EXPECT_TRUE(failed_with(outcome, i.message));
  } else {
    EXPECT_TRUE(succeeded(outcome));
  }
  EXPECT_EQ(take_interrupt(), i.left_pending);
  expect_the_host_serves_on(strict);
}

INSTANTIATE_TEST_SUITE_P(
    Interrupts, InterruptedPlugin,
    ::testing::Combine(
        ::testing::Values(Interrupt{"ThenPrinting", "interrupt_then_print", "Operation interrupted", false},
                          Interrupt{"Twice", "interrupt_twice",
                                    "The call of plug-in \"crashes\" was ended by a second interrupt "
                                    "(SIGINT). What the call made is abandoned, not freed, and the "
                                    "host's state may be damaged: save your work and restart.",
                                    false},
                          Interrupt{"ThenMakingItsResult", "interrupt_then_return", "Operation interrupted", false},
                          Interrupt{"ThenAskingOnlyArraySizes", "interrupt_then_count", "Operation interrupted",
                                    false}),
        ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Strict" : "Lenient");
    });

// The blocks a plug-in held in the frames an abandoned call skipped are lost
// on purpose: the leak checker of a sanitizer build ignores what is made
// while this lives.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));
struct LeaksOfAbandonedFramesIgnored {
  LeaksOfAbandonedFramesIgnored() {
    if (__lsan_disable != nullptr) __lsan_disable();
  }
  ~LeaksOfAbandonedFramesIgnored() {
    if (__lsan_enable != nullptr) __lsan_enable();
  }
  LeaksOfAbandonedFramesIgnored(const LeaksOfAbandonedFramesIgnored&) = delete;
  LeaksOfAbandonedFramesIgnored& operator=(const LeaksOfAbandonedFramesIgnored&) = delete;
};

// A second Ctrl-C while the plug-in allocates in the C library and the C++
// runtime abandons the call only once it runs its own code again, so the
// heap is whole: round after round, with the interrupt at any moment of its
// loop, the calls that follow run.
TEST(InterruptedPlugin, ASecondInterruptWhileItAllocatesLeavesTheHeapSound) {
  if (under_valgrind()) GTEST_SKIP() << "memcheck counts the blocks abandoned with the plug-in's frames as leaks";
  const LeaksOfAbandonedFramesIgnored ignored;
  install_interrupt_handler();
  reset_host_state();
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    const int delay_us = std::uniform_int_distribution<int>(0, 3000)(random);
    std::thread second([delay_us] {
      while (!interrupt_requested()) std::this_thread::yield();  // the plug-in's own first interrupt
      std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
      kill(getpid(), SIGINT);
    });
    ArrayPtr mode = text("interrupt_then_allocate");
    CallOutcome outcome = call_plugin("crashes", 1, {mode.get()}, round % 2 == 0);
    second.join();
    ASSERT_TRUE(failed_with(outcome,
                            "The call of plug-in \"crashes\" was ended by a second interrupt (SIGINT). What the call "
                            "made is abandoned, not freed, and the host's state may be damaged: save your work and "
                            "restart."))
        << "round " << round;
    EXPECT_FALSE(take_interrupt());
    std::vector<std::vector<double>> blocks;
    for (int k = 0; k < 100; ++k) blocks.emplace_back(static_cast<std::size_t>(k * 37 + 1), 2.0);
    expect_the_host_serves_on(round % 2 == 0);
  }
}

// A thread the plug-in started that calls the host after the call returned
// is refused and ends there: the host function never returns to it.
TEST(PluginThread, CallingTheHostOutsideAnyCallIsRefused) {
  int go[2], done[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(done), 0);
  ArrayPtr mode = text("thread_calls_later");
  ArrayPtr fds = matrix({{static_cast<double>(go[0]), static_cast<double>(done[1])}});
  ASSERT_TRUE(succeeded(call_plugin("crashes", 0, {mode.get(), fds.get()})));
  char byte = 1;
  ASSERT_EQ(write(go[1], &byte, 1), 1);
  ASSERT_EQ(read(done[0], &byte, 1), 1);  // the thread ended
  ArrayPtr outcome = text("thread_outcome");
  CallOutcome got = call_plugin("crashes", 1, {outcome.get()});
  ASSERT_TRUE(succeeded(got));
  EXPECT_EQ(mxGetScalar(got.results.at(0).get()), 0.0);
  expect_the_host_serves_on(true);
  for (int fd : {go[0], go[1], done[0], done[1]}) close(fd);
}

// The language sees the crash as the statement's error; its workspace stays.
TEST(CrashingPluginInTheLanguage, LeavesTheWorkspaceAsItWas) {
  if (under_valgrind()) GTEST_SKIP() << "memcheck reports the deliberate fault as its own finding";
  lang::Interpreter interpreter(test_loader());
  ConsoleCapture console;
  interpreter.run("x = [1 2 3];");
  EXPECT_THROW(interpreter.run("y = crashes('segv');"), lang::RunError);
  interpreter.run("disp(x)");
  EXPECT_EQ(console.bytes(), "   1   2   3\n");
}

}  // namespace
}  // namespace mexhost::testing
