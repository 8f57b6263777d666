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
     "Strict check: the plug-in wrote before the start of a 4-byte scratch block from mxCalloc.", nullptr},
    {"WritesJustPastABlockItLeaves", nullptr, "overrun_unfreed", 0, false,
     "Strict check: the plug-in wrote past the end of a 4-byte scratch block from mxCalloc.\n"
     "Strict check: the plug-in left 1 scratch block (4 bytes) from mxCalloc unfreed.",
     nullptr},
    {"WritesJustPastABlockThenRaises", nullptr, "overrun_then_fail", 0, false,
     "Failed on purpose!\nStrict check: the plug-in wrote past the end of a 4-byte scratch block from mxCalloc.",
     "Failed on purpose!"},
    {"WritesAResultSlotBeyondTheOnlyOne", nullptr, "slot_beyond", 0, false, nullptr, nullptr,
     "Strict check: the plug-in misbehaves wrote into result slot 2, but this call may fill only the first; the "
     "host destroyed the extra results."},
    {"WritesAResultSlotBeyondTheRequested", nullptr, "slot_beyond", 2, false, nullptr, nullptr,
     "Strict check: the plug-in misbehaves wrote into result slot 3, but this call may fill only the first 2; the "
     "host destroyed the extra results."},
    // A failed call lists its errors, then its warnings.
    {"WritesASlotBeyondAndPastABlockThenRaises", nullptr, "overrun_slot_beyond_then_fail", 0, false,
     "Failed on purpose!\nStrict check: the plug-in wrote past the end of a 4-byte scratch block from mxCalloc.\n"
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
     "Strict check: the plug-in wrote past the end of a 32-byte scratch block from mxMalloc."},
    {"FortyPastAThirtyTwoByteBlock", 32, 32 + 40,
     "Strict check: the plug-in wrote past the end of a 32-byte scratch block from mxMalloc."},
    {"FortyBeforeAThirtyTwoByteBlock", 32, -40,
     "Strict check: the plug-in wrote before the start of a 32-byte scratch block from mxMalloc."},
    {"SixtyFourPastAnOddSizedBlock", 5, 5 + 64,
     "Strict check: the plug-in wrote past the end of a 5-byte scratch block from mxMalloc."},
    {"SixtyFourBeforeAnOddSizedBlock", 5, -64,
     "Strict check: the plug-in wrote before the start of a 5-byte scratch block from mxMalloc."},
    {"AtTheEndOfAnEmptyBlock", 0, 0,
     "Strict check: the plug-in wrote past the end of a 0-byte scratch block from mxMalloc."},
    {"SixtyFourPastAPage", 4096, 4096 + 64,
     "Strict check: the plug-in wrote past the end of a 4096-byte scratch block from mxMalloc."},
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
