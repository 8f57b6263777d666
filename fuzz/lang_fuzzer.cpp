// Feeds arbitrary text to the host language's reader and evaluator, with the
// plug-ins on the path called through the strict loader. A syntax or run
// error is a fine outcome; a crash, a sanitizer report, a leak or a
// strict-mode finding is a fault.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "errors.h"
#include "graphics_objects.h"
#include "interpreter.h"
#include "loader.h"
#include "mex_host.h"

namespace {

// Room for each input's data beyond what the program holds when it starts:
// enough for arrays of millions of elements, so that a statement asking for
// a far larger one is refused by the host (out of memory) instead of running
// for minutes.
constexpr rlim_t kDataHeadroom = rlim_t{256} << 20;
constexpr std::size_t kMaxInput = 512;

// The program's data size now, in bytes (VmData of /proc/self/status).
rlim_t data_size() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmData:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  return 0;
}

// Measured anew for every input, since the sanitizer's and the fuzzer's own
// records grow as the run goes on.
void limit_data_to_headroom() {
  rlimit data{};
  getrlimit(RLIMIT_DATA, &data);
  data.rlim_cur = data_size() + kDataHeadroom;  // the soft limit, which may also rise
  setrlimit(RLIMIT_DATA, &data);
}

mexhost::Loader& strict_loader() {
  static mexhost::Loader loader(mexhost::PluginPath({MEXHOST_PLUGIN_DIR}), true, true);
  return loader;
}

void fail_on_strict_finding(const std::string& message) {
  if (message.find("Strict check:") == std::string::npos) return;
  std::fprintf(stderr, "%s\n", message.c_str());
  std::abort();
}

}  // namespace

// See modules_fuzzer.cpp: the shared sanitizer runtime's place in the list is
// safe. A small quarantine of freed blocks and short allocation stacks keep
// the sanitizer's own memory small, and an allocation beyond the limit fails
// as it would without the sanitizer (the host turns that into its
// out-of-memory error).
extern "C" const char* __asan_default_options() {
  return "verify_asan_link_order=0:quarantine_size_mb=64:malloc_context_size=8:allocator_may_return_null=1";
}

namespace {

// A program may loop for ever ("while true, end") as a user's may; after two
// seconds a watchdog does what Ctrl-C does, and the language stops it at its
// next safe point. A hang the interrupt cannot end is still a finding.
constexpr auto kRunBudget = std::chrono::seconds(2);
std::atomic<std::int64_t> run_deadline{0};  // steady-clock ticks; 0 while no input runs

std::int64_t now_ticks() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

void watch_runs() {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::int64_t deadline = run_deadline.load();
    if (deadline != 0 && now_ticks() > deadline) mexhost::request_interrupt();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mexhost::set_console_sink([](std::string_view) {});
  mexhost::take_interrupt();  // the host's state exists before the watchdog reaches it
  std::thread(watch_runs).detach();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  // Writing figures to files is no business of a fuzzer's.
  if (size > kMaxInput || source.find("exportfigures") != std::string_view::npos) return -1;
  limit_data_to_headroom();
  run_deadline = now_ticks() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(kRunBudget).count();
  {
    mexhost::lang::Interpreter interpreter(strict_loader());
    try {
      interpreter.run(source);
    } catch (const mexhost::lang::SyntaxError& error) {
      (void)mexhost::lang::describe(error, source);
    } catch (const mexhost::lang::RunError& error) {
      fail_on_strict_finding(error.what());
      (void)mexhost::lang::describe(error);
    }
  }
  run_deadline = 0;
  mexhost::take_interrupt();
  mexhost::graphics::close_all_figures();
  return 0;
}
