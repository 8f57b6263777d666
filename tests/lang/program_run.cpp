/*
 * Starts a program as a child process with its three standard streams tied to files in a scratch
 * folder, waits for it, then reads the files back into a ProgramRun. The other entry points add
 * arguments or environment and end in the same function. Files rather than pipes mean that a child
 * printing a lot never waits for the parent to read.
 */
#include "program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace mexhost::testing {

namespace {

std::string read_all(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A scratch folder for one run's input and outputs, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mexhost-run-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name only after
    // this call.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
  }
  ~ScratchFolder() {
    // The overload taking an error code keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                       const std::map<std::string, std::string>& env, const std::filesystem::path& folder) {
  ScratchFolder scratch;
  const std::filesystem::path in = scratch.path() / "in", out = scratch.path() / "out", err = scratch.path() / "err";
  // The temporary stream closes at the end of this statement, so the input is on disk before the
  // child opens it.
  std::ofstream(in, std::ios::binary) << input;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Only the child changes folder; the test process stays where it is.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

  std::vector<std::string> argv_strings = {program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers refer into argv_strings, which must not grow or change from here until the
  // spawn.
  for (std::string& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);

  // A map gives each variable one value, so an entry of env replaces the inherited one instead of
  // standing beside it.
  std::map<std::string, std::string> variables;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    // Splits at the first '=', so A=b=c gives the name A and the value b=c.
    std::size_t eq = entry.find('=');
    if (eq != std::string::npos) variables[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  variables.erase("MEXHOST_PATH");  // the tests decide the plug-in path
  for (const auto& [name, value] : env) variables[name] = value;
  std::vector<std::string> env_strings;
  for (const auto& [name, value] : variables) env_strings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);
  int wait_status = 0;
  // The output files are complete only once the child has ended, so they are read after this.
  waitpid(pid, &wait_status, 0);

  ProgramRun run;
  run.out = read_all(out);
  run.err = read_all(err);
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return run;
}

ProgramRun run_mexhost(const std::vector<std::string>& args, const std::string& input,
                       const std::map<std::string, std::string>& env, const std::filesystem::path& folder) {
  return run_program(MEXHOST_PROGRAM, args, input, env, folder);
}

std::string fixture_plugin_dir() { return MEXHOST_TEST_PLUGIN_DIR; }

ProgramRun run_statements(const std::string& statements, std::vector<std::string> options) {
  // With options {"--strict"} the arguments become --strict --path FOLDER -e STATEMENTS.
  options.insert(options.end(), {"--path", fixture_plugin_dir(), "-e", statements});
  return run_mexhost(options, "", {{"COLUMNS", "80"}});
}

}  // namespace mexhost::testing
