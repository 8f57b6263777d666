// save (and figure export) keep the user's file whole: on a full disk, with
// two programs saving one file while a third loads it, and when a signal ends
// a save, the file is the old one or the new one, whole, and nothing of the
// save's own is left.
// What save refuses up front is a language case (tests/lang/cases/data/saving.mh).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "plugin_call.h"
#include "program_run.h"

extern char** environ;

namespace mexhost::testing {
namespace {

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The old file's variables, whole: what every failed or abandoned save must leave.
constexpr const char* kOldFile = "a = 1:10; b = 'old';";
constexpr const char* kOldFileIsWhole =
    "S = load('d.mat'); disp(isequal(fieldnames(S), {'a'; 'b'}) && isequal(S.a, 1:10) && isequal(S.b, 'old'))";

// How a disk runs full: a file system of 1 MiB of its own (a tmpfs, which
// only root can mount), or a limit of 1 MiB on the size of any file the
// program writes (RLIMIT_FSIZE, with SIGXFSZ ignored so that a write fails
// with EFBIG instead), which needs no root.
enum class FullDisk { small_file_system, file_size_limit };

struct FullDiskCase {
  FullDisk how;
  const char* version;
  const char* reason;  // what the error says of it
};

std::string full_disk_name(const FullDiskCase& c) {
  std::string name = c.how == FullDisk::small_file_system ? "SmallFileSystem" : "FileSizeLimit";
  for (const char* v = c.version + 2; *v != '\0'; ++v)
    if (*v != '.') name += *v;
  return name;
}

std::ostream& operator<<(std::ostream& out, const FullDiskCase& c) { return out << full_disk_name(c); }

class SavingToAFullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(SavingToAFullDisk, FailsNamingTheReasonAndKeepsTheOldFileWhole) {
  const FullDiskCase& c = GetParam();
  TempFolder folder(std::string("full-disk") + c.version + (c.how == FullDisk::small_file_system ? "fs" : "limit"));
  const std::filesystem::path mount_point = folder.path() / "disk";
  std::filesystem::create_directory(mount_point);
  if (c.how == FullDisk::small_file_system &&
      (geteuid() != 0 || mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=1m") != 0))
    GTEST_SKIP() << "mounting a small tmpfs needs root (the file size limit's case needs none)";
  struct Unmount {
    const std::filesystem::path& at;
    bool mounted;
    ~Unmount() {
      if (mounted) umount2(at.c_str(), MNT_DETACH);
    }
  } unmount{mount_point, c.how == FullDisk::small_file_system};

  ASSERT_EQ(
      run_mexhost({"-e", std::string(kOldFile) + "save('d.mat', 'a', 'b', '" + c.version + "')"}, "", {}, mount_point)
          .status,
      0);
  // More than 1 MiB, in either version (y's ones compress; x's random numbers do not).
  const std::string save = std::string("x = rand(400); y = ones(300); save('d.mat', 'x', 'y', '") + c.version + "')";
  ProgramRun run = c.how == FullDisk::small_file_system
                       ? run_mexhost({"-e", save}, "", {}, mount_point)
                       : run_program("/bin/sh",
                                     {"-c", "trap '' XFSZ; exec prlimit --fsize=1048576 -- \"$@\"", "sh",
                                      MEXHOST_PROGRAM, "-e", save},
                                     "", {}, mount_point);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("Error using save\nCannot write ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("d.mat: " + std::string(c.reason) + ".\n"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << "only the error: " << run.err;
  EXPECT_EQ(names_in(mount_point), std::vector<std::string>{"d.mat"});
  ProgramRun load = run_mexhost({"-e", kOldFileIsWhole}, "", {}, mount_point);
  EXPECT_EQ(load.out, "1\n") << load.err;
}

// On a full file system the disk's own refusal reaches the user. Under a size
// limit the version 5 file, made in memory first, is found cut short there.
INSTANTIATE_TEST_SUITE_P(
    Versions, SavingToAFullDisk,
    ::testing::Values(FullDiskCase{FullDisk::small_file_system, "-v6", "No space left on device"},
                      FullDiskCase{FullDisk::small_file_system, "-v7", "No space left on device"},
                      FullDiskCase{FullDisk::small_file_system, "-v7.3", "No space left on device"},
                      FullDiskCase{FullDisk::file_size_limit, "-v6", "it could not be made whole in memory"},
                      FullDiskCase{FullDisk::file_size_limit, "-v7", "it could not be made whole in memory"},
                      FullDiskCase{FullDisk::file_size_limit, "-v7.3", "File too large"}),
    [](const auto& info) { return full_disk_name(info.param); });

// Figures go through the same replacement: here the first file written
// cannot be finished, and the one it would replace stays as it was.
TEST(ExportingFigures, ToAFullDiskFailsNamingTheFileAndTheReasonAndKeepsTheOldFile) {
  TempFolder folder("figures-full-disk");
  std::filesystem::create_directory(folder.path() / "figs");
  std::ofstream(folder.path() / "figs" / "figure1.png") << "old";
  ProgramRun run = run_program("/bin/sh",
                               {"-c", "trap '' XFSZ; exec prlimit --fsize=2000 -- \"$@\"", "sh", MEXHOST_PROGRAM, "-e",
                                "plot(1:10); exportfigures('figs')"},
                               "", {}, folder.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Error using exportfigures\nCannot write figs/figure1.png: File too large.\n");
  EXPECT_EQ(names_in(folder.path() / "figs"), std::vector<std::string>{"figure1.png"});
  std::ifstream old(folder.path() / "figs" / "figure1.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old");
}

TEST(Saving, TwoProgramsSavingOneFileEachReplaceItWholeWhileAThirdLoadsIt) {
  TempFolder folder("two-savers");
  auto writer = [&](int k) {
    const std::string n = std::to_string(k);
    return run_mexhost({"-e", "x = " + n + " * ones(300); y = repmat('" + n +
                                  "', 1, 999); for n = 1:30, save('f.mat', 'x', 'y'); end"},
                       "", {}, folder.path());
  };
  ASSERT_EQ(writer(1).status, 0);
  // Either writer's file, whole: both variables, of one writer.
  const std::string reader =
      "bad = 0; for n = 1:60, S = load('f.mat'); k = S.y(1) - '0'; "
      "if ~isequal(fieldnames(S), {'x'; 'y'}) || ~isequal(S.x, k * ones(300)) || ~isequal(S.y, repmat(S.y(1), 1, 999)),"
      " bad = bad + 1; end, end, disp(bad)";
  auto first = std::async(std::launch::async, writer, 1);
  auto second = std::async(std::launch::async, writer, 2);
  auto read = std::async(std::launch::async, [&] { return run_mexhost({"-e", reader}, "", {}, folder.path()); });
  for (auto* w : {&first, &second}) {
    ProgramRun run = w->get();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
  ProgramRun loads = read.get();
  EXPECT_EQ(loads.out, "0\n") << loads.err;
  EXPECT_EQ(loads.err, "");
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"f.mat"});
}

// A name that is not a plain file (a device, a pipe) is refused as it is:
// renaming over it would replace the device or the pipe with a file.
TEST(Saving, RefusesANameThatIsNotAPlainFileAndLeavesItAsItIs) {
  TempFolder folder("not-a-plain-file");
  ASSERT_EQ(mkfifo((folder.path() / "p.mat").c_str(), 0600), 0);
  ProgramRun run = run_mexhost({"-e", "x = 1; save p x"}, "", {}, folder.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Error using save\nCannot write p.mat: it is not a plain file.\n");
  EXPECT_TRUE(std::filesystem::is_fifo(folder.path() / "p.mat"));
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"p.mat"});
}

// A read-only file is replaced all the same (the folder allows it), and
// stays read-only; a symbolic link saved through stays, its file replaced.
// Root writes into read-only files: when root, the program runs without that
// power (the bounding set without CAP_DAC_OVERRIDE), as a user would.
class ReplacingAReadOnlyFile : public ::testing::TestWithParam<const char*> {};

TEST_P(ReplacingAReadOnlyFile, KeepsItReadOnlyAndTheSymbolicLinkSavedThrough) {
  TempFolder folder(std::string("read-only") + GetParam());
  std::vector<std::string> as_a_user;
  if (geteuid() == 0) {
    as_a_user = {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"};
    if (run_program(as_a_user[0], {as_a_user[1], as_a_user[2], "/bin/true"}).status != 0)
      GTEST_SKIP() << "setpriv cannot drop CAP_DAC_OVERRIDE here";
  }
  ASSERT_EQ(
      run_mexhost({"-e", std::string("a = 1; save('d.mat', 'a', '") + GetParam() + "')"}, "", {}, folder.path()).status,
      0);
  std::filesystem::permissions(folder.path() / "d.mat", std::filesystem::perms(0444));
  std::filesystem::create_symlink("d.mat", folder.path() / "link.mat");
  std::vector<std::string> args = as_a_user;
  for (const char* arg : {MEXHOST_PROGRAM, "-e"}) args.emplace_back(arg);
  args.push_back(std::string("a = 2; save('link.mat', 'a', '") + GetParam() + "')");
  ProgramRun run = run_program(args[0], std::vector<std::string>(args.begin() + 1, args.end()), "", {}, folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "link.mat"));
  EXPECT_EQ(std::filesystem::status(folder.path() / "d.mat").permissions(), std::filesystem::perms(0444));
  EXPECT_EQ(run_mexhost({"-e", "load d; disp(a)"}, "", {}, folder.path()).out, "2\n");
  EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"d.mat", "link.mat"}));
}

// Version 7.3 has the library open the new file by name: it must still be writable then.
INSTANTIATE_TEST_SUITE_P(Versions, ReplacingAReadOnlyFile, ::testing::Values("-v6", "-v7.3"),
                         [](const auto& info) { return std::string(info.param[3] == '.' ? "V73" : "V6"); });

struct SignalCase {
  int signal;
  const char* name;
};

std::ostream& operator<<(std::ostream& out, const SignalCase& c) { return out << c.name; }

class SignalDuringASave : public ::testing::TestWithParam<SignalCase> {};

// The program saves a large file over and over; the signal comes while a
// save is under way, as soon as a file beside d.mat shows it.
TEST_P(SignalDuringASave, LeavesTheOldFileOrTheNewOneWholeAndNothingElse) {
  const SignalCase& c = GetParam();
  if (c.signal == SIGHUP && under_valgrind())
    GTEST_SKIP()
        << "under memcheck the program ended with status 0 after SIGHUP: valgrind delivers it, not the program";
  TempFolder folder(std::string("signal-") + c.name);
  ASSERT_EQ(run_mexhost({"-e", std::string(kOldFile) + "save d a b"}, "", {}, folder.path()).status, 0);
  const std::string program = MEXHOST_PROGRAM;
  const std::string statements = "x = rand(1500); for k = 1:1000, save('d.mat', 'x', '-v6'); end";
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("-e"),
                             const_cast<char*>(statements.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool saving = false;
  while (!saving && std::chrono::steady_clock::now() < give_up) {
    saving = names_in(folder.path()).size() > 1;
    if (!saving) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  kill(pid, c.signal);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(saving) << "no save was seen under way";
  if (c.signal == SIGINT) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "stopped at its next safe point: " << status;
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
  }
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"d.mat"});
  ProgramRun load = run_mexhost({"-e",
                                 "S = load('d.mat'); disp(isequal(fieldnames(S), {'a'; 'b'}) || "
                                 "isequal(fieldnames(S), {'x'}) && isequal(size(S.x), [1500 1500]))"},
                                "", {}, folder.path());
  EXPECT_EQ(load.out, "1\n") << load.err;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringASave,
                         ::testing::Values(SignalCase{SIGTERM, "SIGTERM"}, SignalCase{SIGHUP, "SIGHUP"},
                                           SignalCase{SIGINT, "SIGINT"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mexhost::testing
