// A function handle given to a plug-in: an opaque array of its class that
// the plug-in may copy, destroy and return, checked as any other array.
#include <gtest/gtest.h>

#include <memory>

#include "plugin_call.h"

namespace mexhost::testing {
namespace {

// The shared_ptr<const void> parameter hides the payload's type but keeps its deleter, so tests
// can pass a shared_ptr<const int> directly. The new array goes straight into an ArrayPtr, which
// releases it even when a failed ASSERT leaves the test early.
ArrayPtr handle_with(std::shared_ptr<const void> payload) {
  return ArrayPtr(create_function_handle_array(std::move(payload)));
}

TEST(FunctionHandleArguments, ReachThePluginAsOpaqueFunctionHandles) {
  ArrayPtr h = handle_with(std::make_shared<const int>(1));
  CallOutcome out = call_plugin("callbacks", 3, {text("inspect").get(), h.get()});
  ASSERT_TRUE(succeeded(out));
  EXPECT_EQ(codes_of(out.results[0].get()), u"function_handle");
  EXPECT_TRUE(mxIsLogicalScalarTrue(out.results[1].get()));
  EXPECT_TRUE(mxIsLogicalScalarTrue(out.results[2].get()));
}

TEST(FunctionHandleArguments, ACopyReturnedIsTheSameHandle) {
  auto payload = std::make_shared<const int>(1);
  ArrayPtr h = handle_with(payload);
  CallOutcome out = call_plugin("callbacks", 1, {text("copy").get(), h.get()});
  ASSERT_TRUE(succeeded(out));
  EXPECT_EQ(mxGetClassID(out.results[0].get()), mxFUNCTION_CLASS);
  // Compares addresses, not values: a copy holding another int equal to 1 would fail here.
  EXPECT_EQ(function_handle_payload(out.results[0].get()), payload.get());
}

TEST(FunctionHandleArguments, ACopyLeftBehindIsDestroyedWithItsPayload) {
  std::weak_ptr<const int> watch;
  {
    auto payload = std::make_shared<const int>(1);
    watch = payload;
    // The move leaves the test without a strong reference of its own, so from here on only the
    // handle array and its copies keep the payload alive.
    ArrayPtr h = handle_with(std::move(payload));
    for (bool strict : {true, false})
      EXPECT_TRUE(succeeded(call_plugin("callbacks", 0, {text("left").get(), h.get()}, strict)));
    EXPECT_FALSE(watch.expired());
  }
  // With h gone, a copy surviving either call would still hold the payload and keep watch from
  // expiring.
  EXPECT_TRUE(watch.expired());
}

TEST(FunctionHandleArguments, ACopyDestroyedTwiceIsReported) {
  ArrayPtr h = handle_with(std::make_shared<const int>(1));
  for (bool strict : {true, false})
    EXPECT_TRUE(failed_with(call_plugin("callbacks", 0, {text("destroy_twice").get(), h.get()}, strict),
                            "mxDestroyArray was given a handle to an array that does not exist (destroyed, or not "
                            "made by this host)."));
}

}  // namespace
}  // namespace mexhost::testing
