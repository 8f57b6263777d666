// The fenced strict mode: every block a plug-in can write lies against pages
// no access may reach, so a stray access of any length faults at the
// instruction and ends only its call, with an error naming the block, its
// side and the offset; arguments are read-only and lose all access when the
// call ends. The session and its data stay sound after each.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "errors.h"
#include "interpreter.h"
#include "plugin_call.h"

namespace mexhost {
std::ostream& operator<<(std::ostream& out, Fence fence) {
  return out << (fence == Fence::past ? "past" : fence == Fence::before ? "before" : "none");
}
}  // namespace mexhost

namespace mexhost::testing {
namespace {

constexpr const char* kStopped = "The call of plug-in \"misbehaves\" was stopped at a fence: it ";

// A block of each kind write_near makes (misbehaves.cpp), as the fault names it.
struct FencedBlockKind {
  const char* kind;
  double bytes;
  const char* named;
};

const FencedBlockKind kKinds[] = {
    {"data", 32, "the 32-byte data block of an array the call made, a 1x4 double array"},
    {"imaginary", 32, "the 32-byte imaginary data block of an array the call made, a 1x4 complex double array"},
    {"row_indices", 32, "the 32-byte row index block of an array the call made, a 4x4 sparse double array"},
    {"column_starts", 40, "the 40-byte column start block of an array the call made, a 4x4 sparse double array"},
    {"installed", 32, "the 32-byte data block of an array the call made, a 1x4 double array"},
    {"duplicate", 16, "the 16-byte data block of an array the call made, a 1x2 double array"},
    {"element", 32, "the 32-byte data block of an array the call made, a 1x4 double array"},
    {"scratch", 16, "a 16-byte scratch block from mxMalloc"},
    {"argument", 16, "the 16-byte data block of argument 4, a 1x2 double array, which is read-only"},
};

std::ostream& operator<<(std::ostream& out, const FencedBlockKind& k) { return out << k.kind; }

// Bytes written, from the block's end on (past) or up to its start (before).
constexpr double kLengths[] = {1, 64, 4096, 1 << 20};

class FencedWrites : public ::testing::TestWithParam<std::tuple<FencedBlockKind, double, Fence>> {};

TEST_P(FencedWrites, FaultAtTheFenceAndEndOnlyTheirCall) {
  if (under_valgrind()) GTEST_SKIP() << "memcheck reports the deliberate fault as its own finding";
  const auto& [k, length, fence] = GetParam();
  const bool past = fence == Fence::past;
  ArrayPtr mode = text("write_near");
  ArrayPtr kind = text(k.kind);
  ArrayPtr where = matrix({{past ? k.bytes : -length, length}});
  ArrayPtr argument = matrix({{1, 2}});
  Loader& loader = fenced_loader(fence);
  CallOutcome outcome =
      call_plugin_with(loader, "misbehaves", 1, {mode.get(), kind.get(), where.get(), argument.get()});
  const std::string offset = std::to_string(static_cast<long>(past ? k.bytes : -length));
  EXPECT_TRUE(failed_with(outcome, std::string(kStopped) +
                                       (past ? "wrote past the end of " : "wrote before the start of ") + k.named +
                                       ", at byte " + offset + " from its start."));
  EXPECT_EQ(real_of(argument.get()), (std::vector<double>{1, 2}));
  ArrayPtr fine = text("fine");
  CallOutcome next = call_plugin_with(loader, "misbehaves", 1, {fine.get(), argument.get()});
  ASSERT_TRUE(succeeded(next));
  EXPECT_EQ(codes_of(next.results.at(0).get()), u"ok");
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfBlock, FencedWrites,
                         ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::ValuesIn(kLengths),
                                            ::testing::Values(Fence::past, Fence::before)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).kind) + "_" +
                                  std::to_string(static_cast<long>(std::get<1>(info.param))) + "_bytes_" +
                                  (std::get<2>(info.param) == Fence::past ? "past" : "before");
                         });

// What lies between a block and its fence (its pages' slack) is a guard
// zone: a write there is reported when the call ends, the block lying
// against the fence on the other side.
TEST(FencedMode, AWriteIntoThePagesSlackIsAGuardZoneFinding) {
  ArrayPtr mode = text("write_near");
  ArrayPtr kind = text("data");
  ArrayPtr where = matrix({{32, 8}});
  CallOutcome outcome =
      call_plugin_with(fenced_loader(Fence::before), "misbehaves", 1, {mode.get(), kind.get(), where.get()});
  EXPECT_TRUE(failed_with(outcome,
                          "Strict check: the plug-in wrote past the end of the 32-byte data block of result 1, a 1x4 "
                          "double array, at bytes 32 to 39 from its start."));
}

TEST(FencedMode, AReadPastABlockFaultsToo) {
  if (under_valgrind()) GTEST_SKIP() << "memcheck reports the deliberate fault as its own finding";
  ArrayPtr mode = text("read_near");
  ArrayPtr offset = matrix({{32}});
  CallOutcome outcome = call_plugin_with(fenced_loader(Fence::past), "misbehaves", 1, {mode.get(), offset.get()});
  EXPECT_TRUE(failed_with(outcome, std::string(kStopped) +
                                       "read past the end of the 32-byte data block of result 1, a 1x4 double array, "
                                       "at byte 32 from its start."));
}

TEST(FencedMode, APointerKeptIntoAnArgumentFaultsInALaterCall) {
  if (under_valgrind()) GTEST_SKIP() << "memcheck reports the deliberate fault as its own finding";
  Loader& loader = fenced_loader(Fence::past);
  ArrayPtr keep = text("keep_arg_data");
  ArrayPtr write = text("write_kept_data");
  ArrayPtr x = matrix({{1, 2, 3}});
  ASSERT_TRUE(succeeded(call_plugin_with(loader, "misbehaves", 0, {keep.get(), x.get()})));
  CallOutcome outcome = call_plugin_with(loader, "misbehaves", 0, {write.get()});
  EXPECT_TRUE(failed_with(outcome, std::string(kStopped) +
                                       "wrote into the 24-byte data block of argument 2 of an earlier call, a 1x3 "
                                       "double array, at byte 0 from its start, after the block was freed (its pages "
                                       "lost all access)."));
  EXPECT_EQ(real_of(x.get()), (std::vector<double>{1, 2, 3}));
}

// The same misuse in a session: the user's variable and its copies keep their
// values, the fault is reported where the strict host can only repair it.
TEST(FencedModeInTheLanguage, KeptAndReadOnlyPointersNeverChangeTheUsersVariables) {
  struct Session {
    const char* name;
    bool strict;
    Fence fence;
    const char* kept_error;      // the write through a pointer kept from an earlier call
    const char* variable_error;  // the write through mexGetVariablePtr
  };
  const Session sessions[] = {
      {"strict", true, Fence::none,
       "Strict check: the plug-in wrote into an argument of an earlier call (through a pointer kept from it), which "
       "is read-only; the host put its value back.",
       "Strict check: the plug-in changed a variable it got from mexGetVariablePtr, which is read-only; the host put "
       "its value back."},
      {"fenced", true, Fence::past,
       "The call of plug-in \"misbehaves\" was stopped at a fence: it wrote into the 72-byte data block of argument 2 "
       "of an earlier call, a 3x3 double array, at byte 0 from its start, after the block was freed (its pages lost "
       "all access).",
       "The call of plug-in \"misbehaves\" was stopped at a fence: it wrote into the 72-byte data block of a variable "
       "it got from mexGetVariablePtr, a 3x3 double array, which is read-only, at byte 0 from its start."},
  };
  for (const Session& s : sessions) {
    if (s.fence != Fence::none && under_valgrind()) continue;  // memcheck reports the deliberate fault
    Loader& loader = s.fence == Fence::none ? test_loader(s.strict) : fenced_loader(s.fence);
    lang::Interpreter interpreter(loader);
    ConsoleCapture console;
    interpreter.run("x = magic(3); y = x; misbehaves('keep_arg_data', x);");
    try {
      interpreter.run("misbehaves('write_kept_data')");
      ADD_FAILURE() << s.name << ": the write through the kept pointer went unreported";
    } catch (const lang::RunError& error) {
      EXPECT_EQ(std::string(error.what()), s.kept_error) << s.name;
    }
    interpreter.run("disp([x(1) y(1)])");
    interpreter.run("x = magic(3); y = x;");  // a variable no call was given
    try {
      interpreter.run("misbehaves('write_variable')");
      ADD_FAILURE() << s.name << ": the write through mexGetVariablePtr went unreported";
    } catch (const lang::RunError& error) {
      EXPECT_EQ(std::string(error.what()), s.variable_error) << s.name;
    }
    interpreter.run("disp([x(1) y(1)])");
    EXPECT_EQ(console.bytes(), "   8   8\n   8   8\n") << s.name;
  }
}

}  // namespace
}  // namespace mexhost::testing
