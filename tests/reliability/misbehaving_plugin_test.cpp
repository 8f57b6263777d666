// A plug-in that misbehaves in a way the host can catch is refused under its
// own name, and the host goes on serving the calls that follow.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "plugin_call.h"
#include "plugin_error.h"

namespace mexhost::testing {
namespace {

// Runs the plug-in misbehaves in one bad mode per case, expects an exact refusal, then makes
// ordinary calls to show the host still serves. Rows of the table below drive both suites:
// MisbehavingPlugin calls the loader directly to inspect the exception, while RefusedMisuse goes
// through call_plugin and repeats each row in strict and lenient mode. A mode that depends on an
// earlier call gets it from earlier_mode, which must succeed first.
struct Misbehaviour {
  const char* name;
  const char* earlier_mode;  // a call run first, or null
  const char* mode;
  int nlhs;
  const char* message;
};

// Lets GoogleTest print a case by its name rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const Misbehaviour& m) { return out << m.name; }

class MisbehavingPlugin : public ::testing::TestWithParam<Misbehaviour> {};

// Bypasses call_plugin so that the plug-in's name and the message can be checked apart: the
// expected messages do not contain the name.
TEST_P(MisbehavingPlugin, IsNamedInTheRefusalAndTheNextCallsRun) {
  const Misbehaviour& m = GetParam();
  Loader& loader = test_loader();
  if (m.earlier_mode != nullptr) {
    ArrayPtr earlier = text(m.earlier_mode);
    ASSERT_TRUE(succeeded(call_plugin("misbehaves", 0, {earlier.get()})));
  }
  ArrayPtr mode = text(m.mode);
  const mxArray* args[] = {mode.get()};
  try {
    loader.call("misbehaves", m.nlhs, args);
    // Non-fatal, so the follow-up calls below still run when no refusal came.
    ADD_FAILURE() << "the host let it pass";
  } catch (const PluginError& error) {
    EXPECT_EQ(error.plugin(), "misbehaves");
    EXPECT_STREQ(error.what(), m.message);
  }

  ArrayPtr fine = text("fine");
  CallOutcome same = call_plugin("misbehaves", 1, {fine.get()});
  ASSERT_TRUE(succeeded(same));
  EXPECT_EQ(codes_of(same.results.at(0).get()), u"none");
  // A second plug-in shows that the refusal did not spill over to others.
  ArrayPtr word = text("next");
  CallOutcome other = call_plugin("echotext", 1, {word.get()});
  ASSERT_TRUE(succeeded(other));
  EXPECT_EQ(codes_of(other.results.at(0).get()), u"next");
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, MisbehavingPlugin,
    ::testing::Values(
        Misbehaviour{
            "ScribblesPastAScratchBlock", nullptr, "overrun", 0,
            "Strict check: the plug-in wrote past the end of a 4-byte scratch block from mxCalloc, at byte 4 from "
            "its start."},
        Misbehaviour{"FreesTwice", nullptr, "free_twice", 0,
                     "Strict check: the plug-in freed the same scratch block twice with mxFree."},
        Misbehaviour{"ReturnsAnArrayOfAnotherCall", "keep", "return_kept", 1,
                     "Result 1 is a handle to an array that does not exist (destroyed, or not made by this host)."}),
    [](const auto& info) { return std::string(info.param.name); });

// Refused in lenient mode too, as the host itself could not go on otherwise.
class RefusedMisuse : public ::testing::TestWithParam<std::tuple<Misbehaviour, bool>> {};

// Does not read earlier_mode, so its rows must work without a preceding call; all three leave it
// null.
TEST_P(RefusedMisuse, IsNamedInTheRefusalInEveryModeAndTheNextCallsRun) {
  const auto& [m, strict] = GetParam();
  ArrayPtr mode = text(m.mode);
  EXPECT_TRUE(failed_with(call_plugin("misbehaves", m.nlhs, {mode.get()}, strict), m.message));
  ArrayPtr fine = text("fine");
  CallOutcome same = call_plugin("misbehaves", 1, {fine.get()}, strict);
  ASSERT_TRUE(succeeded(same));
  EXPECT_EQ(codes_of(same.results.at(0).get()), u"none");
}

// One text for all three nesting depths.
constexpr const char* kCellIntoItself =
    "mxSetCell_730 cannot store a cell into itself or into one of its own elements.";

INSTANTIATE_TEST_SUITE_P(
    CellsHoldingThemselves, RefusedMisuse,
    ::testing::Combine(::testing::Values(Misbehaviour{"IntoItself", nullptr, "cycle0", 1, kCellIntoItself},
                                         Misbehaviour{"IntoItsElement", nullptr, "cycle1", 1, kCellIntoItself},
                                         Misbehaviour{"IntoADeepElement", nullptr, "cycle4", 1, kCellIntoItself}),
                       ::testing::Bool()),
    [](const auto& info) {
      // The suffix keeps names unique, as Combine runs each row twice: IntoItself becomes
      // IntoItselfStrict and IntoItselfLenient.
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Strict" : "Lenient");
    });

}  // namespace
}  // namespace mexhost::testing
