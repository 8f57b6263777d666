// The prompt at a real terminal: mexhost on a pseudo-terminal, typed at as a
// person types, Ctrl-C included, with its home folder (and history) in a
// folder of the test's own.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "plugin_call.h"
#include "program_run.h"

namespace mexhost::testing {
namespace {

using namespace std::chrono_literals;

// Generous: the suite also runs under valgrind, where everything is slow.
constexpr auto kPatience = 120s;

class Home {
 public:
  Home() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mexhost-home-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a home folder");
    path_ = pattern;
  }
  ~Home() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// mexhost with a pseudo-terminal as its standard input, output and error.
class Terminal {
 public:
  // The pseudo-terminal is made by hand rather than with forkpty, whose
  // first ioctl valgrind does not know.
  explicit Terminal(const Home& home) {
    fd_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd_ < 0 || grantpt(fd_) != 0 || unlockpt(fd_) != 0) throw std::runtime_error("cannot open a pseudo-terminal");
    const std::string terminal = ptsname(fd_);
    const std::string plugins = fixture_plugin_dir();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      setsid();  // a session of its own, whose controlling terminal the pseudo-terminal becomes
      const int side = open(terminal.c_str(), O_RDWR);
      winsize size{};
      size.ws_row = 24;
      size.ws_col = 200;  // wide, so that readline never scrolls a long line
      ioctl(side, TIOCSCTTY, 0);
      ioctl(side, TIOCSWINSZ, &size);
      for (int fd = 0; fd < 3; ++fd) dup2(side, fd);
      close(side);
      close(fd_);
      setenv("HOME", home.path().c_str(), 1);
      setenv("TERM", "dumb", 1);
      setenv("INPUTRC", "/dev/null", 1);
      unsetenv("MEXHOST_PATH");
      unsetenv("DISPLAY");  // no figure windows
      execl(MEXHOST_PROGRAM, MEXHOST_PROGRAM, "--path", plugins.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(fd_);
  }

  void type(const std::string& keys) {
    for (char key : keys) {
      // One key at a time, as a person types: readline sees each on its own.
      ASSERT_EQ(write(fd_, &key, 1), 1);
      std::this_thread::sleep_for(2ms);
    }
  }

  // Waits until what the terminal showed since the last wait holds text;
  // gives whether it came. Carriage returns are left out.
  bool wait_for(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      const std::size_t found = shown_.find(text, seen_);
      if (found != std::string::npos) {
        seen_ = found + text.size();
        return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) return false;  // the program ended
      for (ssize_t k = 0; k < n; ++k)
        if (buffer[k] != '\r') shown_ += buffer[k];
    }
  }

  // Everything shown so far, for a failure's message.
  const std::string& shown() const { return shown_; }

  // Waits for the program to end; its exit status, or -1.
  int exit_status() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      char buffer[4096];
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) > 0 && read(fd_, buffer, sizeof buffer) <= 0) std::this_thread::sleep_for(10ms);
    }
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  int fd_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string shown_;
  std::size_t seen_ = 0;
};

constexpr const char* kCtrlC = "\x03";
constexpr const char* kCtrlD = "\x04";
constexpr const char* kPreviousLine = "\x10";  // Ctrl-P, whatever keys the terminal has

TEST(Terminal, CtrlCAtThePromptDropsTheLineAndTheSessionGoesOn) {
  Home home;
  Terminal t(home);
  ASSERT_TRUE(t.wait_for(">> ")) << t.shown();
  t.type("x = 5\r");
  ASSERT_TRUE(t.wait_for("x = 5\n>> ")) << t.shown();
  t.type("y = 1");
  t.type(kCtrlC);
  ASSERT_TRUE(t.wait_for(">> ")) << t.shown();
  t.type("z = [1, ...\r");
  ASSERT_TRUE(t.wait_for(".. ")) << t.shown();
  t.type(kCtrlC);  // drops the continued line too
  ASSERT_TRUE(t.wait_for(">> ")) << t.shown();
  t.type("[exist('y'), exist('z')], x\r");
  // Ctrl-D only once the prompt reads again: typed ahead, while the terminal is
  // still in its line mode between two prompts, it may never reach readline.
  EXPECT_TRUE(t.wait_for("ans =\n   0   0\nx = 5\n>> ")) << t.shown();
  t.type(kCtrlD);
  EXPECT_EQ(t.exit_status(), 0) << t.shown();
}

TEST(Terminal, CtrlCStopsALongBuiltinAndALoopKeepingTheWorkspace) {
  Home home;
  Terminal t(home);
  ASSERT_TRUE(t.wait_for(">> ")) << t.shown();
  t.type("x = 5; A = ones(2000);\r");
  ASSERT_TRUE(t.wait_for(">> ")) << t.shown();
  // The plain product of two 2000-square matrices runs for seconds.
  t.type("B = A * A;\r");
  std::this_thread::sleep_for(300ms);
  t.type(kCtrlC);
  ASSERT_TRUE(t.wait_for("Operation interrupted\n>> ")) << t.shown();
  t.type("k = 0; try, while true, k = k + 1; end, catch, disp('caught'), end\r");
  std::this_thread::sleep_for(300ms);
  t.type(kCtrlC);
  ASSERT_TRUE(t.wait_for("Operation interrupted\n>> ")) << t.shown();
  EXPECT_EQ(t.shown().find("caught\n"), std::string::npos) << "a catch took the interrupt";
  t.type("[exist('B'), k > 0], x\r");
  EXPECT_TRUE(t.wait_for("ans =\n   0   1\nx = 5\n")) << t.shown();
  t.type("exit\r");
  EXPECT_EQ(t.exit_status(), 0) << t.shown();
}

TEST(Terminal, CtrlCStopsALongDisplayKeepingTheValue) {
  Home home;
  Terminal t(home);
  ASSERT_TRUE(t.wait_for(">> ")) << t.shown();
  // Three million lines; nothing reads them until Ctrl-C is typed, so the
  // display waits on the full terminal and cannot end before it.
  t.type("x = zeros(3e6, 1)\r");
  std::this_thread::sleep_for(300ms);
  t.type(kCtrlC);
  ASSERT_TRUE(t.wait_for("Operation interrupted\n>> ")) << t.shown().substr(0, 2000);
  std::size_t zeros = 0;
  for (std::size_t at = t.shown().find("   0\n"); at != std::string::npos; at = t.shown().find("   0\n", at + 1))
    ++zeros;
  EXPECT_LT(zeros, 1000000u) << "the display ran on after Ctrl-C";
  t.type("size(x)\r");
  EXPECT_TRUE(t.wait_for("ans =\n   3000000         1\n")) << t.shown().substr(t.shown().size() - 2000);
  t.type("exit\r");
  EXPECT_EQ(t.exit_status(), 0);
}

TEST(Terminal, CtrlCDuringALongPluginCallIsPendingThenAbandonsItKeepingTheWorkspace) {
  // Under valgrind the product runs for minutes, and memcheck reports what an abandoned call leaves.
  if (under_valgrind()) GTEST_SKIP() << "the plug-in's product is too slow under memcheck";
  Home home;
  Terminal t(home);
  ASSERT_TRUE(t.wait_for(">> ")) << t.shown();
  t.type("x = 5; A = ones(2500);\r");
  ASSERT_TRUE(t.wait_for(">> ")) << t.shown();
  // The plug-in's product of two 2500-square matrices runs for most of a second, calling nothing in the host.
  t.type("C = matmul(A, A);\r");
  std::this_thread::sleep_for(150ms);
  t.type(kCtrlC);  // pending: the product runs to its end, and the statement stops after it
  ASSERT_TRUE(
      t.wait_for("Interrupt pending: the plug-in stops at its next call into the host; press Ctrl-C "
                 "again to abandon it.\nOperation interrupted\n>> "))
      << t.shown();
  t.type("C = matmul(A, A);\r");
  std::this_thread::sleep_for(150ms);
  t.type(kCtrlC);
  ASSERT_TRUE(t.wait_for("Interrupt pending")) << t.shown();
  t.type(kCtrlC);  // abandons the call
  ASSERT_TRUE(
      t.wait_for("Error using matmul\nThe call of plug-in \"matmul\" was ended by a second interrupt "
                 "(SIGINT)."))
      << t.shown();
  ASSERT_TRUE(t.wait_for(">> ")) << t.shown();
  t.type("exist('C'), x\r");
  EXPECT_TRUE(t.wait_for("ans = 0\nx = 5\n")) << t.shown();
  t.type("exit\r");
  EXPECT_EQ(t.exit_status(), 0) << t.shown();
}

TEST(Terminal, ContinuedLinesAndHistoryAcrossTwoSessionsEachLineOnceWithoutTheLastExit) {
  Home home;
  {
    Terminal t(home);
    ASSERT_TRUE(t.wait_for(">> ")) << t.shown();
    t.type("v = [1, ...\r");
    ASSERT_TRUE(t.wait_for(".. ")) << t.shown();
    t.type("2]\r");
    ASSERT_TRUE(t.wait_for("v =\n   1   2\n>> ")) << t.shown();
    t.type("w = 42\r");
    ASSERT_TRUE(t.wait_for("w = 42\n>> ")) << t.shown();
    t.type("w = 42\r");  // kept once
    ASSERT_TRUE(t.wait_for("w = 42\n>> ")) << t.shown();
    t.type("quit(3)\r");  // not kept: recalled, it would end the next session
    ASSERT_EQ(t.exit_status(), 3) << t.shown();
  }
  std::ifstream history(home.path() / ".mexhost_history");
  std::stringstream lines;
  lines << history.rdbuf();
  EXPECT_NE(lines.str().find("v = [1, ...\n2]\nw = 42\n"), std::string::npos) << lines.str();
  EXPECT_EQ(lines.str().find("w = 42\nw = 42"), std::string::npos) << lines.str();
  EXPECT_EQ(lines.str().find("quit"), std::string::npos) << lines.str();

  Terminal t(home);
  ASSERT_TRUE(t.wait_for(">> ")) << t.shown();
  t.type(kPreviousLine);
  t.type("\r");
  EXPECT_TRUE(t.wait_for("w = 42\n>> ")) << t.shown();
  t.type("exit\r");
  EXPECT_EQ(t.exit_status(), 0) << t.shown();
}

TEST(Terminal, TabCompletesNamesFieldsAndFileNamesInQuotes) {
  Home home;
  std::ofstream(home.path() / "measurements.txt") << "1 2 3\n";
  Terminal t(home);
  ASSERT_TRUE(t.wait_for(">> ")) << t.shown();
  t.type("speed_of_light = 3;\r");
  ASSERT_TRUE(t.wait_for(">> ")) << t.shown();
  t.type("speed_o\t\r");  // a variable
  ASSERT_TRUE(t.wait_for("speed_of_light = 3\n")) << t.shown();
  // A completed name is followed by what comes next, not by a space: its
  // parenthesis or field.
  t.type("speed_o\t(1)\r");
  ASSERT_TRUE(t.wait_for("ans = 3\n")) << t.shown();
  EXPECT_NE(t.shown().find("speed_of_light(1)"), std::string::npos) << t.shown();
  t.type("run.settings.tolerance = 0.5; run.name = 'a';\r");
  ASSERT_TRUE(t.wait_for(">> ")) << t.shown();
  t.type("run.settings.tol\t\r");  // a field of a struct within a struct
  ASSERT_TRUE(t.wait_for("ans = 0.5000\n")) << t.shown();
  t.type("hello_\t\r");  // a plug-in on the path
  ASSERT_TRUE(t.wait_for("ans = 'hello'\n")) << t.shown();
  t.type("exist('" + (home.path() / "measur").string() + "\t)\r");  // a file name, its quote closed
  ASSERT_TRUE(t.wait_for("ans = 2\n")) << t.shown();
  EXPECT_NE(t.shown().find("measurements.txt')"), std::string::npos) << t.shown();  // no space before the ')'
  t.type("exit\r");
  EXPECT_EQ(t.exit_status(), 0) << t.shown();
}

}  // namespace
}  // namespace mexhost::testing
