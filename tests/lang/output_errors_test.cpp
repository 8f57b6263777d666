// Standard output that cannot be written (a full disk, a closed pipe) ends the
// run with a message on standard error and a failed status; output to a file
// reaches it line by line, so that a program killed later loses none of it.
// The writes to files fopen opened are language cases (data/text_files.mh).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"

extern char** environ;

namespace mexhost::testing {
namespace {

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// mexhost -e statements, its standard output on out (a descriptor the caller
// keeps), its standard error into err_file.
pid_t start_mexhost(const std::string& statements, int out, const std::filesystem::path& err_file) {
  const std::string program = MEXHOST_PROGRAM;
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("-e"),
                             const_cast<char*>(statements.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return started == 0 ? pid : -1;
}

// The exit status, or -1 when it did not exit normally (or ran for a minute
// and was killed).
int wait_for(pid_t pid) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > give_up) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct LostOutputCase {
  const char* name;
  const char* statements;
  const char* reason;
};

std::ostream& operator<<(std::ostream& out, const LostOutputCase& c) { return out << c.name; }

class LostOutput : public ::testing::TestWithParam<LostOutputCase> {};

// A full device takes nothing; a pipe whose reader has gone takes nothing
// more, and the run stops there rather than printing on for nobody.
TEST_P(LostOutput, EndsTheRunWithTheReasonOnStandardErrorAndAFailedStatus) {
  const LostOutputCase& c = GetParam();
  TempFolder folder(std::string("lost-output-") + c.name);
  const std::filesystem::path err = folder.path() / "err";
  int out = -1;
  if (std::string(c.name) == "FullDevice") {
    out = open("/dev/full", O_WRONLY | O_CLOEXEC);
  } else {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    close(ends[0]);
    out = ends[1];
  }
  ASSERT_GE(out, 0);
  const pid_t pid = start_mexhost(c.statements, out, err);
  close(out);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(wait_for(pid), 1);
  EXPECT_EQ(read_file(err), std::string("mexhost: standard output cannot be written: ") + c.reason + ".\n");
}

INSTANTIATE_TEST_SUITE_P(Outputs, LostOutput,
                         ::testing::Values(LostOutputCase{"FullDevice", "disp(1)", "No space left on device"},
                                           LostOutputCase{"ClosedPipe", "for k = 1:1e9, disp(k), end", "Broken pipe"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Output, ReachesAFileLineByLineSoThatAProgramKilledLaterLosesNone) {
  TempFolder folder("line-by-line");
  const std::filesystem::path file = folder.path() / "out.txt";
  const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(out, 0);
  const pid_t pid = start_mexhost("disp('line one'); while true, end", out, folder.path() / "err");
  close(out);
  ASSERT_GT(pid, 0);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (read_file(file).empty() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(read_file(file), "line one\n");
}

}  // namespace
}  // namespace mexhost::testing
