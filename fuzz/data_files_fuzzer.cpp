// Feeds arbitrary bytes to load as a file: a data file of version 5 (-v6,
// -v7) or 7.3 (HDF5) when they begin as a data file's header does, else a
// text file of numbers. The HDF5 library reads only files, so each input is
// written to a file of the fuzzer's own first. A refusal is a fine outcome;
// a crash, a hang, a sanitizer report or a leak is a fault.
#include <pthread.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "errors.h"
#include "interpreter.h"
#include "loader.h"
#include "mex_host.h"

namespace {

// Room for each input's data beyond what the program holds when it starts:
// a file of a few KiB may hold (compressed) arrays of some MiB, and no more.
constexpr rlim_t kDataHeadroom = rlim_t{256} << 20;

rlim_t data_size() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmData:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  return 0;
}

void limit_data_to_headroom() {
  rlimit data{};
  getrlimit(RLIMIT_DATA, &data);
  data.rlim_cur = data_size() + kDataHeadroom;
  setrlimit(RLIMIT_DATA, &data);
}

std::filesystem::path& folder() {
  static std::filesystem::path path;
  return path;
}

void remove_folder() {
  std::error_code error;
  std::filesystem::remove_all(folder(), error);
}

mexhost::Loader& loader() {
  static mexhost::Loader loader(mexhost::PluginPath(), true, true);
  return loader;
}

}  // namespace

// See modules_fuzzer.cpp for the sanitizer's options.
extern "C" const char* __asan_default_options() {
  return "verify_asan_link_order=0:quarantine_size_mb=64:malloc_context_size=8:allocator_may_return_null=1";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mexhost::set_console_sink([](std::string_view) {});
  std::string pattern = (std::filesystem::temp_directory_path() / "fuzz_data_files.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("fuzz_data_files: mkdtemp");
    std::exit(1);
  }
  folder() = pattern;
  std::atexit(remove_folder);
  // The process the reader starts for an HDF5 file may die of the library's
  // faults, which the reader refuses the file for; it leaves no finding.
  pthread_atfork(nullptr, nullptr, [] { __sanitizer_set_death_callback(nullptr); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool mat = bytes.substr(0, 3) == "MAT";
  const std::filesystem::path file = folder() / (mat ? "input.mat" : "input.txt");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::perror("fuzz_data_files: writing the input");
      std::abort();
    }
  }
  limit_data_to_headroom();
  mexhost::lang::Interpreter interpreter(loader());
  try {
    interpreter.run("S = load('" + file.string() + "');");
  } catch (const mexhost::lang::RunError& error) {
    (void)mexhost::lang::describe(error);
  }
  return 0;
}
