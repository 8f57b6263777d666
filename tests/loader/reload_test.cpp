// clear unloads plug-ins: a rebuilt file runs its new code at the next call,
// the exit handler runs first, and a locked plug-in stays. The session's end
// runs every exit handler, locked or not.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "mx_host.h"
#include "plugin_call.h"

namespace mexhost::testing {
namespace {

namespace fs = std::filesystem;

// A plug-in folder of its own holding reloadme.mexa64, removed at the end.
class ReloadTest : public ::testing::Test {
 protected:
  ReloadTest() : folder_(fs::temp_directory_path() / ("reload_test_" + std::to_string(getpid()))) {
    fs::create_directories(folder_);
    loader_ = std::make_unique<Loader>(PluginPath({folder_}), true);
  }
  ~ReloadTest() override {
    loader_.reset();
    fs::remove_all(folder_);
  }

  // Installs a build of the fixture as reloadme, as a linker does: a new file in its place.
  void install(const char* fixture) {
    fs::path from = test_loader().path().find(fixture).value();
    fs::copy_file(from, folder_ / "partial", fs::copy_options::overwrite_existing);
    fs::rename(folder_ / "partial", folder_ / "reloadme.mexa64");
  }

  CallOutcome call(const char* mode) {
    CallOutcome outcome;
    ConsoleCapture capture;
    ArrayPtr argument = text(mode);
    const mxArray* args[] = {argument.get()};
    try {
      outcome.results = loader_->call("reloadme", 1, args);
    } catch (const std::exception& error) {
      outcome.error = error.what();
    }
    outcome.console = capture.bytes();
    return outcome;
  }

  fs::path folder_;
  std::unique_ptr<Loader> loader_;
};

TEST_F(ReloadTest, ARebuiltPluginRunsItsNewCodeOnceUnloaded) {
  install("hello_c");
  EXPECT_TRUE(failed_with(call("name"), "Wrong number of input arguments!"));
  install("interface_probe");
  EXPECT_TRUE(failed_with(call("name"), "Wrong number of input arguments!"));  // the loaded code runs on
  EXPECT_EQ(loader_->unload("reloadme"), "");
  CallOutcome fresh = call("name");
  ASSERT_TRUE(succeeded(fresh));
  EXPECT_EQ(codes_of(fresh.results.at(0).get()), u"reloadme");
  EXPECT_EQ(loader_->unload("reloadme"), "");
  EXPECT_EQ(loader_->unload("never_loaded"), "");
}

TEST_F(ReloadTest, UnloadingRunsTheExitHandlerOnce) {
  install("interface_probe");
  ASSERT_TRUE(succeeded(call("persist")));
  CallOutcome second = call("persist");
  ASSERT_TRUE(succeeded(second));
  EXPECT_EQ(real_of(second.results.at(0).get()), std::vector<double>{2});
  std::string console;
  {
    ConsoleCapture capture;
    EXPECT_TRUE(loader_->unload_all().empty());
    console = capture.bytes();
  }
  EXPECT_EQ(console, "reloadme: exit handler ran\n");
  CallOutcome again = call("persist");  // a new life: the persistent array starts anew
  ASSERT_TRUE(succeeded(again));
  EXPECT_EQ(real_of(again.results.at(0).get()), std::vector<double>{1});
}

TEST_F(ReloadTest, ALockedPluginStaysAndSaysSo) {
  install("interface_probe");
  CallOutcome locked = call("lock");
  ASSERT_TRUE(succeeded(locked));
  EXPECT_TRUE(mxIsLogicalScalarTrue(locked.results.at(0).get()));
  EXPECT_EQ(loader_->unload("reloadme"), "The plug-in \"reloadme\" is locked; it stays loaded.");
  EXPECT_EQ(loader_->unload_all(), std::vector<std::string>{"The plug-in \"reloadme\" is locked; it stays loaded."});
  CallOutcome unlocked = call("unlock");
  ASSERT_TRUE(succeeded(unlocked));
  EXPECT_FALSE(mxIsLogicalScalarTrue(unlocked.results.at(0).get()));
  EXPECT_EQ(loader_->unload("reloadme"), "");
}

TEST_F(ReloadTest, TheSessionsEndRunsTheExitHandlerOfEveryPluginLockedOrNot) {
  install("interface_probe");
  ASSERT_TRUE(succeeded(call("persist")));
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked" : "not locked");
    if (locked) {
      ASSERT_TRUE(succeeded(call("lock")));
    }
    std::string console;
    {
      ConsoleCapture capture;
      loader_.reset();  // the session ends
      console = capture.bytes();
    }
    EXPECT_EQ(console, "reloadme: exit handler ran\n");
    loader_ = std::make_unique<Loader>(PluginPath({folder_}), true);
    CallOutcome again = call("persist");  // a new session: the persistent array starts anew
    ASSERT_TRUE(succeeded(again));
    EXPECT_EQ(real_of(again.results.at(0).get()), std::vector<double>{1});
  }
}

}  // namespace
}  // namespace mexhost::testing
