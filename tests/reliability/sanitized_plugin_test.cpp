// A plug-in built with UndefinedBehaviorSanitizer runs as it is, and a
// report ends only the call it came in; one built with AddressSanitizer,
// whose runtime must come first in the process, is refused with the command
// that runs it.
#include <gtest/gtest.h>

#include <string>

#include "mex_host.h"
#include "plugin_call.h"

namespace mexhost::testing {
namespace {

Loader& sanitized_loader(bool strict) {
  test_loader();  // the host's state and signal policy first
  const PluginPath path(
      {MEXHOST_PLUGIN_DIR, MEXHOST_SANITIZED_PLUGIN_DIR "/address", MEXHOST_SANITIZED_PLUGIN_DIR "/undefined"});
  static Loader strict_loader(path, true);
  static Loader lenient_loader(path, false);
  return strict ? strict_loader : lenient_loader;
}

class SanitizedPlugin : public ::testing::TestWithParam<bool> {};

// The sanitizer reports each line once in a process: each mode overflows on a line of its own.
TEST_P(SanitizedPlugin, AnUndefinedBehaviourReportEndsOnlyItsCall) {
  Loader& loader = sanitized_loader(GetParam());
  ArrayPtr n = matrix({{GetParam() ? 2.0 : 1.0}});
  CallOutcome reported = call_plugin_with(loader, "sanitized_undefined", 1, {n.get()});
  EXPECT_TRUE(failed_with(reported,
                          "The call of plug-in \"sanitized_undefined\" was ended by "
                          "UndefinedBehaviorSanitizer's report above (signed-integer-overflow at " +
                              std::string(MEXHOST_SOURCE_DIR) + "/tests/fixture_plugins/sanitized.c:" +
                              (GetParam() ? "21" : "19") + ":19); what it returned is discarded."));
  // A call without undefined behaviour, and another plug-in, run on.
  ArrayPtr zero = matrix({{0}});
  CallOutcome clean = call_plugin_with(loader, "sanitized_undefined", 1, {zero.get()});
  ASSERT_TRUE(succeeded(clean));
  EXPECT_EQ(mxGetScalar(clean.results.at(0).get()), 1.0);
  ArrayPtr word = text("next");
  CallOutcome other = call_plugin_with(loader, "echotext", 1, {word.get()});
  ASSERT_TRUE(succeeded(other));
  EXPECT_EQ(codes_of(other.results.at(0).get()), u"next");
}

TEST_P(SanitizedPlugin, NeedingAddressSanitizersRuntimeFirstIsRefusedWithTheCommandThatRunsIt) {
  ArrayPtr one = matrix({{1}});
  CallOutcome refused = call_plugin_with(sanitized_loader(GetParam()), "sanitized_address", 1, {one.get()});
  ASSERT_TRUE(refused.error);
  const std::string start =
      "Cannot load plug-in \"sanitized_address\": it was built with AddressSanitizer, whose runtime must come first "
      "in the process. Run: LD_PRELOAD=libasan.so.";
  EXPECT_EQ(refused.error->substr(0, start.size()), start);
  EXPECT_NE(refused.error->find(":libstdc++.so.6 "), std::string::npos) << *refused.error;
  EXPECT_NE(refused.error->find("sanitized_plugin_tests"), std::string::npos) << *refused.error;
}

INSTANTIATE_TEST_SUITE_P(Modes, SanitizedPlugin, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Strict" : "Lenient"); });

}  // namespace
}  // namespace mexhost::testing
