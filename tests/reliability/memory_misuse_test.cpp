// Memory misuse a real host would turn into a later crash: strict mode
// reports it naming the plug-in and puts the user's data back; lenient mode
// lets it pass unreported, and neither lets it reach the host's own heap.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "errors.h"
#include "interpreter.h"
#include "plugin_call.h"

namespace mexhost::testing {
namespace {

struct Misuse {
  const char* name;
  const char* earlier_mode;  // a call run first whose result the test keeps, or null
  const char* mode;
  int nlhs;
  bool cell_argument;  // the second argument: {[5]} or else [1 2]
  const char* strict_message;
  const char* lenient_message;           // null: the lenient call succeeds
  const char* strict_warning = nullptr;  // with strict_message null: the strict call succeeds and warns of this
};

std::ostream& operator<<(std::ostream& out, const Misuse& m) { return out << m.name; }

constexpr const char* kPutBack = "which is read-only; the host put its value back.";

const Misuse kMisuses[] = {
    {"WritesJustBeforeAScratchBlock", nullptr, "underrun", 0, false,
     "Strict check: the plug-in wrote before the start of a 4-byte scratch block from mxCalloc, at byte -1 from its "
     "start.",
     nullptr},
    {"WritesJustPastABlockItLeaves", nullptr, "overrun_unfreed", 0, false,
     "Strict check: the plug-in wrote past the end of a 4-byte scratch block from mxCalloc, at byte 4 from its start.\n"
     "Strict check: the plug-in left 1 scratch block (4 bytes) from mxCalloc unfreed.",
     nullptr},
    {"WritesJustPastABlockThenRaises", nullptr, "overrun_then_fail", 0, false,
     "Failed on purpose!\nStrict check: the plug-in wrote past the end of a 4-byte scratch block from mxCalloc, at "
     "byte 4 from its start.",
     "Failed on purpose!"},
    {"WritesAResultSlotBeyondTheOnlyOne", nullptr, "slot_beyond", 0, false, nullptr, nullptr,
     "Strict check: the plug-in misbehaves wrote into result slot 2, but this call may fill only the first; the "
     "host destroyed the extra results."},
    {"WritesAResultSlotBeyondTheRequested", nullptr, "slot_beyond", 2, false, nullptr, nullptr,
     "Strict check: the plug-in misbehaves wrote into result slot 3, but this call may fill only the first 2; the "
     "host destroyed the extra results."},
    // A failed call lists its errors, then its warnings.
    {"WritesASlotBeyondAndPastABlockThenRaises", nullptr, "overrun_slot_beyond_then_fail", 0, false,
     "Failed on purpose!\nStrict check: the plug-in wrote past the end of a 4-byte scratch block from mxCalloc, at "
     "byte 4 from its start.\n"
     "Strict check: the plug-in wrote into result slot 2, but this call may fill only the first; the host destroyed "
     "the extra results.",
     "Failed on purpose!"},
    {"ChangesAnArgumentThenRaises", nullptr, "change_arg_then_fail", 0, false,
     "Failed on purpose!\nStrict check: the plug-in changed argument 2, which is read-only; the host put its value "
     "back.",
     "Failed on purpose!"},
    {"ChangesAnElementOfAnArgument", nullptr, "change_arg_element", 0, true,
     "Strict check: the plug-in changed argument 2, which is read-only; the host put its value back.", nullptr},
    {"WritesIntoAnArrayItReturnedEarlier", "keep_data", "write_kept_data", 0, false,
     "Strict check: the plug-in wrote into an array an earlier call returned, which belongs to its caller now; the "
     "host put its value back.",
     nullptr},
};

class MemoryMisuse : public ::testing::TestWithParam<std::tuple<Misuse, bool>> {};

TEST_P(MemoryMisuse, IsReportedInStrictModeWithTheDataPutBackAndTheNextCallsRun) {
  const auto& [m, strict] = GetParam();
  ArrayPtr earlier_result;
  if (m.earlier_mode != nullptr) {
    ArrayPtr earlier = text(m.earlier_mode);
    CallOutcome first = call_plugin("misbehaves", 1, {earlier.get()}, strict);
    ASSERT_TRUE(succeeded(first));
    earlier_result = std::move(first.results.at(0));
  }
  ArrayPtr mode = text(m.mode);
  ArrayPtr argument = m.cell_argument ? cell({1, 1}, arg_list(matrix({{5}}))) : matrix({{1, 2}});
  const std::uint64_t argument_before = fingerprint(argument.get());
  const std::uint64_t earlier_before = fingerprint(earlier_result.get());

  CallOutcome outcome = call_plugin("misbehaves", m.nlhs, {mode.get(), argument.get()}, strict);
  const char* message = strict ? m.strict_message : m.lenient_message;
  if (message != nullptr) {
    EXPECT_TRUE(failed_with(outcome, message));
  } else if (strict && m.strict_warning != nullptr) {
    EXPECT_TRUE(warned_with(outcome, m.strict_warning));
    EXPECT_EQ(outcome.results.size(), static_cast<std::size_t>(m.nlhs));  // the requested results are kept
  } else {
    EXPECT_TRUE(succeeded(outcome));
  }
  if (strict) {
    EXPECT_EQ(fingerprint(argument.get()), argument_before);
    EXPECT_EQ(fingerprint(earlier_result.get()), earlier_before);
  }

  ArrayPtr fine = text("fine");
  CallOutcome next = call_plugin("misbehaves", 1, {fine.get(), argument.get()}, strict);
  ASSERT_TRUE(succeeded(next));
  EXPECT_EQ(codes_of(next.results.at(0).get()), u"ok");
}

INSTANTIATE_TEST_SUITE_P(Classes, MemoryMisuse, ::testing::Combine(::testing::ValuesIn(kMisuses), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Strict" : "Lenient");
                         });

// A stray write near a scratch block, whatever its size: reported in strict
// mode naming the allocator, never a crash of the host, in either mode.
struct StrayWrite {
  const char* name;
  double block_size;
  double offset;  // from the block's start
  const char* strict_message;
};

std::ostream& operator<<(std::ostream& out, const StrayWrite& w) { return out << w.name; }

const StrayWrite kStrayWrites[] = {
    {"SixteenPastAThirtyTwoByteBlock", 32, 32 + 16,
     "Strict check: the plug-in wrote past the end of a 32-byte scratch block from mxMalloc, at byte 48 from its "
     "start."},
    {"FortyPastAThirtyTwoByteBlock", 32, 32 + 40,
     "Strict check: the plug-in wrote past the end of a 32-byte scratch block from mxMalloc, at byte 72 from its "
     "start."},
    {"FortyBeforeAThirtyTwoByteBlock", 32, -40,
     "Strict check: the plug-in wrote before the start of a 32-byte scratch block from mxMalloc, at byte -40 from its "
     "start."},
    {"SixtyFourPastAnOddSizedBlock", 5, 5 + 64,
     "Strict check: the plug-in wrote past the end of a 5-byte scratch block from mxMalloc, at byte 69 from its "
     "start."},
    {"SixtyFourBeforeAnOddSizedBlock", 5, -64,
     "Strict check: the plug-in wrote before the start of a 5-byte scratch block from mxMalloc, at byte -64 from its "
     "start."},
    {"AtTheEndOfAnEmptyBlock", 0, 0,
     "Strict check: the plug-in wrote past the end of a 0-byte scratch block from mxMalloc, at byte 0 from its start."},
    {"SixtyFourPastAPage", 4096, 4096 + 64,
     "Strict check: the plug-in wrote past the end of a 4096-byte scratch block from mxMalloc, at byte 4160 from its "
     "start."},
};

class StrayWrites : public ::testing::TestWithParam<std::tuple<StrayWrite, bool>> {};

TEST_P(StrayWrites, AreReportedInStrictModeAndNeverEndTheHost) {
  const auto& [w, strict] = GetParam();
  ArrayPtr mode = text("write_at");
  ArrayPtr where = matrix({{w.block_size, w.offset}});
  CallOutcome outcome = call_plugin("misbehaves", 0, {mode.get(), where.get()}, strict);
  if (strict) {
    EXPECT_TRUE(failed_with(outcome, w.strict_message));
  } else {
    EXPECT_TRUE(succeeded(outcome));
  }
  ArrayPtr fine = text("fine");
  CallOutcome next = call_plugin("misbehaves", 1, {fine.get(), where.get()}, strict);
  ASSERT_TRUE(succeeded(next));
  EXPECT_EQ(codes_of(next.results.at(0).get()), u"ok");
}

INSTANTIATE_TEST_SUITE_P(NearABlock, StrayWrites,
                         ::testing::Combine(::testing::ValuesIn(kStrayWrites), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Strict" : "Lenient");
                         });

// A write within the guard zones before or past any block a plug-in can
// write: in strict mode the call's error names the block, its array and the
// bytes written; in lenient mode the zone takes it, and in both the heap's
// records stay whole, so the calls after it run.
struct BlockWrite {
  const char* name;
  const char* kind;  // the block write_near makes (misbehaves.cpp)
  double offset;     // from the block's start; negative: before it
  double count;      // bytes written from there
  const char* strict_message;
};

std::ostream& operator<<(std::ostream& out, const BlockWrite& w) { return out << w.name; }

const BlockWrite kBlockWrites[] = {
    {"OneBytePastAResult", "data", 32, 1,
     "Strict check: the plug-in wrote past the end of the 32-byte data block of result 1, a 1x4 double array, at byte "
     "32 from its start."},
    {"EightDoublesPastAResult", "data", 32, 64,
     "Strict check: the plug-in wrote past the end of the 32-byte data block of result 1, a 1x4 double array, at "
     "bytes 32 to 95 from its start."},
    {"HundredBytesPastAResult", "data", 32, 100,
     "Strict check: the plug-in wrote past the end of the 32-byte data block of result 1, a 1x4 double array, at "
     "bytes 32 to 131 from its start."},
    {"OneDoubleBeforeAResult", "data", -8, 8,
     "Strict check: the plug-in wrote before the start of the 32-byte data block of result 1, a 1x4 double array, at "
     "bytes -8 to -1 from its start."},
    {"AHundredAndTwentyEightBeforeAResult", "data", -128, 1,
     "Strict check: the plug-in wrote before the start of the 32-byte data block of result 1, a 1x4 double array, at "
     "byte -128 from its start."},
    {"PastTheImaginaryData", "imaginary", 32, 8,
     "Strict check: the plug-in wrote past the end of the 32-byte imaginary data block of result 1, a 1x4 complex "
     "double array, at bytes 32 to 39 from its start."},
    {"PastTheRowIndices", "row_indices", 32, 8,
     "Strict check: the plug-in wrote past the end of the 32-byte row index block of result 1, a 4x4 sparse double "
     "array, at bytes 32 to 39 from its start."},
    {"BeforeTheColumnStarts", "column_starts", -16, 8,
     "Strict check: the plug-in wrote before the start of the 40-byte column start block of result 1, a 4x4 sparse "
     "double array, at bytes -16 to -9 from its start."},
    {"PastABlockInstalledWithASetter", "installed", 32, 8,
     "Strict check: the plug-in wrote past the end of the 32-byte data block of result 1, a 1x4 double array, at "
     "bytes 32 to 39 from its start."},
    {"PastADuplicate", "duplicate", 16, 8,
     "Strict check: the plug-in wrote past the end of the 16-byte data block of result 1, a 1x2 double array, at "
     "bytes 16 to 23 from its start."},
    {"PastAnElementOfAResult", "element", 32, 8,
     "Strict check: the plug-in wrote past the end of the 32-byte data block of an element of result 1, a 1x4 double "
     "array, at bytes 32 to 39 from its start."},
    {"PastAnArrayItDestroyed", "destroyed", 32, 8,
     "Strict check: the plug-in wrote past the end of the 32-byte data block of an array the call made, a 1x4 double "
     "array, at bytes 32 to 39 from its start."},
    // Seen when the host is called back, before the array became a result.
    {"PastAnArrayBeforeACallBack", "called_back", 32, 8,
     "Strict check: the plug-in wrote past the end of the 32-byte data block of an array the call made, a 1x4 double "
     "array, at bytes 32 to 39 from its start."},
    {"PastAnArgument", "argument", 16, 8,
     "Strict check: the plug-in wrote past the end of the 16-byte data block of argument 4, a 1x2 double array, at "
     "bytes 16 to 23 from its start."},
    {"HundredBytesPastASixteenByteScratchBlock", "scratch", 16, 100,
     "Strict check: the plug-in wrote past the end of a 16-byte scratch block from mxMalloc, at bytes 16 to 115 from "
     "its start."},
};

class BlockWrites : public ::testing::TestWithParam<std::tuple<BlockWrite, bool>> {};

TEST_P(BlockWrites, AreReportedInStrictModeAndAbsorbedInLenientMode) {
  const auto& [w, strict] = GetParam();
  ArrayPtr mode = text("write_near");
  ArrayPtr kind = text(w.kind);
  ArrayPtr where = matrix({{w.offset, w.count}});
  ArrayPtr argument = matrix({{1, 2}});
  CallOutcome outcome = call_plugin("misbehaves", 1, {mode.get(), kind.get(), where.get(), argument.get()}, strict);
  if (strict) {
    EXPECT_TRUE(failed_with(outcome, w.strict_message));
  } else {
    EXPECT_TRUE(succeeded(outcome));
  }
  EXPECT_EQ(real_of(argument.get()), (std::vector<double>{1, 2}));
  // Each write seen once: the zones are whole again for the next check.
  for (int i = 0; i < 3; ++i) {
    ArrayPtr fine = text("fine");
    CallOutcome next = call_plugin("misbehaves", 1, {fine.get(), argument.get()}, strict);
    ASSERT_TRUE(succeeded(next));
    EXPECT_EQ(codes_of(next.results.at(0).get()), u"ok");
  }
}

INSTANTIATE_TEST_SUITE_P(WithinTheGuardZones, BlockWrites,
                         ::testing::Combine(::testing::ValuesIn(kBlockWrites), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Strict" : "Lenient");
                         });

// Results written into slots beyond those asked for: each warned of, up to
// the 64 spare slots; the 16 past them take a write further out as an error.
// Either way the extras are destroyed and the asked-for result kept.
TEST(ResultSlots, BeyondTheRequestedAreEachReportedAndDestroyed) {
  struct SlotCase {
    double filled;
    const char* warning;  // null: the call fails with error
    const char* error;
  };
  const SlotCase cases[] = {
      {16,
       "Strict check: the plug-in misbehaves wrote into result slots 2 to 16, but this call may fill only the "
       "first; the host destroyed the extra results.",
       nullptr},
      {65,
       "Strict check: the plug-in misbehaves wrote into result slots 2 to 65, but this call may fill only the "
       "first; the host destroyed the extra results.",
       nullptr},
      {80, nullptr,
       "Strict check: the plug-in wrote past the 65 result slots the host gives, into slot 66.\n"
       "Strict check: the plug-in wrote into result slots 2 to 65, but this call may fill only the first; the host "
       "destroyed the extra results."},
  };
  for (const SlotCase& c : cases) {
    ArrayPtr mode = text("fill_slots");
    ArrayPtr count = matrix({{c.filled}});
    CallOutcome strict = call_plugin("misbehaves", 1, {mode.get(), count.get()});
    if (c.warning != nullptr) {
      EXPECT_TRUE(warned_with(strict, c.warning)) << c.filled;
      ASSERT_EQ(strict.results.size(), 1u);
      EXPECT_EQ(real_of(strict.results[0].get()), std::vector<double>{1});
    } else {
      EXPECT_TRUE(failed_with(strict, c.error)) << c.filled;
    }
    CallOutcome lenient = call_plugin("misbehaves", 1, {mode.get(), count.get()}, false);
    ASSERT_TRUE(succeeded(lenient)) << c.filled;
    EXPECT_EQ(real_of(lenient.results.at(0).get()), std::vector<double>{1});
  }
}

// The off-by-N loop in a session: the result keeps its four values, and the
// calls and variables after it are sound in either mode.
TEST(MemoryMisuseInTheLanguage, AResultWrittenPastItsEndLeavesTheSessionSound) {
  for (bool strict : {true, false}) {
    lang::Interpreter interpreter(test_loader(strict));
    ConsoleCapture console;
    interpreter.run("x = [1 2 3];");
    if (strict) {
      EXPECT_THROW(interpreter.run("y = misbehaves('overrun_result');"), lang::RunError);
      interpreter.run("y = [];");
    } else {
      interpreter.run("y = misbehaves('overrun_result');");
    }
    interpreter.run("for k = 1:50, z{k} = zeros(1, k); end, clear z");
    interpreter.run("disp(x), disp(y), disp(misbehaves('fine', 1))");
    EXPECT_EQ(console.bytes(), strict ? "   1   2   3\nok\n" : "   1   2   3\n   0   1   2   3\nok\n") << strict;
  }
}

// A leak names each host function that handed out what was left.
TEST(ScratchLeak, NamesEveryAllocatorOfTheBlocksLeft) {
  ArrayPtr mode = text("leak_each_kind");
  EXPECT_TRUE(warned_with(call_plugin("misbehaves", 0, {mode.get()}),
                          "Strict check: the plug-in misbehaves left 4 scratch blocks (31 bytes) from mxArrayToString, "
                          "mxCalloc, mxMalloc and mxRealloc unfreed."));
  EXPECT_TRUE(succeeded(call_plugin("misbehaves", 0, {mode.get()}, false)));
}

// A changed argument keeps its value in every variable that shares it.
TEST(MemoryMisuseInTheLanguage, LeavesEveryVariableSharingTheArgumentAsItWas) {
  lang::Interpreter interpreter(test_loader());
  ConsoleCapture console;
  interpreter.run("x = [1 2]; y = x;");
  EXPECT_THROW(interpreter.run("misbehaves('change_arg', x)"), lang::RunError);
  interpreter.run("disp(x), disp(y)");
  EXPECT_EQ(console.bytes(), "   1   2\n   1   2\n");
}

}  // namespace
}  // namespace mexhost::testing
