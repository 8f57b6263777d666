// generate_programs: writes random ordinary programs and holds each to the
// properties of program_checks.h, or replays programs kept as files.
//   generate_programs --count N [--seed S] [--findings DIR]
//   generate_programs --seconds T [--seed S] [--findings DIR]
//   generate_programs --replay FILE...
//   generate_programs --show SEED   (the program of that seed, as a file of it)
//   generate_programs --trace FILE  (runs it, showing each statement, its output and error)
// Program k of a run is generate_program(S + k). The programs run in child
// processes, a batch each, so that a crash, an abort or a sanitizer report
// is a finding of the program it happened in and the run goes on. Exit
// status 0 when nothing was found, 1 with findings, 2 for bad usage.
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "crash_guard.h"
#include "errors.h"
#include "interpreter.h"
#include "loader.h"
#include "program_checks.h"
#include "program_generator.h"
#include "program_text.h"

namespace {

using mexhost::programs::Program;

constexpr std::uint64_t kBatch = 500;  // programs a child process runs

mexhost::PluginPath plugin_path() { return mexhost::PluginPath({MEXHOST_PLUGIN_DIR, MEXHOST_TEST_PLUGIN_DIR}); }

// Room for a child's data beyond what it holds when it starts: enough for
// the sanitizers' own records and arrays of millions of elements, so that a
// statement asking for far more (repmat(x, 'text')) is refused by the host
// (out of memory) at once.
constexpr rlim_t kDataHeadroom = rlim_t{256} << 20;

// The process's data size now, in bytes (VmData of /proc/self/status): the
// sanitizers' own mappings count, and they differ from build to build.
rlim_t data_size() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmData:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  return 0;
}

void limit_data() {
  rlimit data{};
  getrlimit(RLIMIT_DATA, &data);
  data.rlim_cur = std::min(data.rlim_max, data_size() + kDataHeadroom);
  setrlimit(RLIMIT_DATA, &data);
}

// What a child process tells its parent, in memory they share.
struct Progress {
  std::uint64_t running;   // the program started last
  std::size_t statement;   // its statement at work, from 1
  std::uint64_t finished;  // programs of the batch done
  std::uint64_t found;     // programs with findings, the whole run
};

std::string status_text(int status) {
  if (WIFSIGNALED(status))
    return std::string("ended by signal ") + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
           ")";
  return "exited with status " + std::to_string(WEXITSTATUS(status));
}

// Shows the program and what it broke, and keeps it as a file the suite can
// replay once it is fixed.
void report(const std::string& dir, std::uint64_t seed, const Program& program,
            const std::vector<std::string>& findings) {
  std::ostringstream text;
  for (const std::string& f : findings) text << "% " << f << "\n";
  text << mexhost::programs::program_text(program);
  std::cout << "Program of seed " << seed << ":\n" << text.str() << std::endl;
  if (dir.empty()) return;
  std::filesystem::create_directories(dir);
  std::ofstream(std::filesystem::path(dir) / ("program-" + std::to_string(seed) + ".mh")) << text.str();
}

using Clock = std::chrono::steady_clock;

// Shared with the child processes; null when the system refuses.
Progress* shared_progress() {
  void* memory = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    std::perror("generate_programs: mmap");
    return nullptr;
  }
  return new (memory) Progress{};
}

int generate(std::uint64_t seed, std::uint64_t count, Clock::time_point deadline, const std::string& dir) {
  Progress* progress = shared_progress();
  if (progress == nullptr) return 2;
  std::uint64_t next = 0;
  while (next < count && Clock::now() < deadline) {
    const std::uint64_t first = next;
    const std::uint64_t last = std::min(count, first + kBatch);
    progress->running = first;
    progress->finished = first;
    std::cout.flush();
    const pid_t child = fork();
    if (child < 0) {
      std::perror("generate_programs: fork");
      return 2;
    }
    if (child == 0) {
      limit_data();
      {
        mexhost::Loader loader(plugin_path(), true, true);
        for (std::uint64_t k = first; k < last && Clock::now() < deadline; ++k) {
          progress->running = k;
          const Program program = mexhost::programs::generate_program(seed + k);
          const std::vector<std::string> findings =
              mexhost::programs::check_program(loader, program, &progress->statement);
          if (!findings.empty()) {
            ++progress->found;
            report(dir, seed + k, program, findings);
          }
          progress->finished = k + 1;
        }
      }
      std::cout.flush();
      std::exit(0);  // through the sanitizers' checks at exit (leaks)
    }
    int status = 0;
    waitpid(child, &status, 0);
    next = progress->finished;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
    ++progress->found;
    if (progress->running == progress->finished) {
      const std::uint64_t k = progress->running;
      report(dir, seed + k, mexhost::programs::generate_program(seed + k),
             {"statement " + std::to_string(progress->statement) + ": the process " + status_text(status)});
      next = k + 1;
    } else {
      std::cout << "The programs of seeds " << seed + first << " to " << seed + next - 1 << ": the process "
                << status_text(status) << " at their end\n";
    }
  }
  std::cout << "Ran " << next << " programs from seed " << seed << "; " << progress->found << " with findings."
            << std::endl;
  return progress->found == 0 ? 0 : 1;
}

// The program a kept file holds; nothing, said on standard error, when it cannot be read.
std::optional<Program> read_program_file(const std::string& file) {
  std::ifstream in(file);
  if (!in) {
    std::cerr << "generate_programs: cannot read " << file << "\n";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return mexhost::programs::read_program(text.str());
}

int replay(const std::vector<std::string>& files) {
  Progress* progress = shared_progress();
  if (progress == nullptr) return 2;
  int failures = 0;
  for (const std::string& file : files) {
    std::optional<Program> program = read_program_file(file);
    if (!program) return 2;
    std::cout.flush();
    const pid_t child = fork();
    if (child == 0) {
      limit_data();
      std::vector<std::string> findings;
      {
        mexhost::Loader loader(plugin_path(), true, true);
        findings = mexhost::programs::check_program(loader, *program, &progress->statement);
      }
      for (const std::string& f : findings) std::cout << file << ": " << f << "\n";
      std::cout.flush();
      std::exit(findings.empty() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
    ++failures;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 1)
      std::cout << file << ": statement " << progress->statement << ": the process " << status_text(status) << "\n";
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

// Under the sanitizers (ignored elsewhere): an allocation beyond the limit
// fails as it would without them, and the host turns that into its
// out-of-memory error; a small quarantine and short allocation stacks keep
// their own memory small. The shared sanitizer runtime's place in the list
// of libraries (clang's fuzz build) is safe.
extern "C" const char* __asan_default_options() {
  return "verify_asan_link_order=0:quarantine_size_mb=64:malloc_context_size=8:allocator_may_return_null=1";
}

namespace {

// Runs the program as the checker does, showing what each statement does.
int trace(const std::string& file) {
  std::optional<Program> program = read_program_file(file);
  if (!program) return 2;
  mexhost::Loader loader(plugin_path(), true, true);
  mexhost::lang::Interpreter interpreter(loader);
  for (const mexhost::programs::Statement& s : *program) {
    std::cout << ">> " << s.text << std::endl;
    try {
      interpreter.run(s.text);
    } catch (const mexhost::lang::SyntaxError& error) {
      std::cout << "(not read) " << mexhost::lang::describe(error, s.text) << std::endl;
    } catch (const mexhost::lang::RunError& error) {
      std::cout << "(failed) " << mexhost::lang::describe(error) << std::endl;
    }
  }
  return 0;
}

int usage() {
  std::cerr << "Usage: generate_programs --count N [--seed S] [--findings DIR]\n"
               "       generate_programs --seconds T [--seed S] [--findings DIR]\n"
               "       generate_programs --replay FILE...\n"
               "       generate_programs --show SEED\n"
               "       generate_programs --trace FILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // As the mexhost program does: a plug-in's crash ends its call, not the
  // session (the child processes inherit the handlers).
  mexhost::install_crash_handlers();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--show") {
    std::cout << mexhost::programs::program_text(
        mexhost::programs::generate_program(std::strtoull(args[1].c_str(), nullptr, 10)));
    return 0;
  }
  if (args.size() == 2 && args[0] == "--trace") return trace(args[1]);
  if (!args.empty() && args[0] == "--replay") {
    if (args.size() < 2) return usage();
    return replay({args.begin() + 1, args.end()});
  }
  std::uint64_t seed = 1, count = UINT64_MAX;
  Clock::time_point deadline = Clock::time_point::max();
  std::string dir;
  bool bounded = false;
  for (std::size_t k = 0; k + 1 < args.size(); k += 2) {
    char* end = nullptr;
    const std::uint64_t n = std::strtoull(args[k + 1].c_str(), &end, 10);
    const bool number = *end == '\0' && !args[k + 1].empty();
    if (args[k] == "--findings")
      dir = args[k + 1];
    else if (!number)
      return usage();
    else if (args[k] == "--seed")
      seed = n;
    else if (args[k] == "--count")
      count = n, bounded = true;
    else if (args[k] == "--seconds")
      deadline = Clock::now() + std::chrono::seconds(n), bounded = true;
    else
      return usage();
  }
  if (!bounded || args.size() % 2 != 0) return usage();
  return generate(seed, count, deadline, dir);
}
