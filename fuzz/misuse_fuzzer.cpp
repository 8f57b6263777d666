// Runs fuzz_misuse, a plug-in that takes any sequence of host calls the input
// spells, through the strict loader or the fenced one (its blocks against the
// fence past them or before them). A refusal, a strict-mode finding or a
// fault at a fence that ends the call is a fine outcome; any other crash, a
// sanitizer report, a leak, an argument left changed or a call left open is
// a fault of the host.
//
// Input: the requested result count and the mode (a byte: count + 3 * mode),
// then the plug-in's actions (five bytes each, see misuse_plugin.cpp).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "crash_guard.h"
#include "loader.h"
#include "mex_host.h"
#include "mx_host.h"
#include "plugin_error.h"

namespace {

constexpr std::size_t kMaxInput = 4096;

// Mode 0: strict; 1 and 2: fenced, past and before.
mexhost::Loader& loader_of_mode(int mode) {
  using mexhost::Fence;
  static mexhost::Loader strict(mexhost::PluginPath({MEXHOST_FUZZ_PLUGIN_DIR}), true, true);
  static mexhost::Loader past(mexhost::PluginPath({MEXHOST_FUZZ_PLUGIN_DIR}), true, true, Fence::past);
  static mexhost::Loader before(mexhost::PluginPath({MEXHOST_FUZZ_PLUGIN_DIR}), true, true, Fence::before);
  return mode == 0 ? strict : mode == 1 ? past : before;
}

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "fuzz_misuse: %s\n", what);
  std::abort();
}

}  // namespace

// See modules_fuzzer.cpp: the shared sanitizer runtime's place in the list is safe.
extern "C" const char* __asan_default_options() { return "verify_asan_link_order=0"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mexhost::set_console_sink([](std::string_view) {});
  // A fault at a fence ends only the plug-in's call; any other is the host's and ends the run as before.
  mexhost::install_crash_handlers();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kMaxInput) return -1;
  const int nlhs = data[0] % 3;
  const int mode = data[0] / 3 % 3;
  const std::size_t action_dims[2] = {1, size - 1};
  mexhost::ArrayPtr actions(mxCreateNumericArray_730(2, action_dims, mxUINT8_CLASS, mxREAL));
  if (size > 1) std::memcpy(mxGetData(actions.get()), data + 1, size - 1);
  mexhost::ArrayPtr argument(mxCreateDoubleMatrix_730(2, 2, mxREAL));
  for (int i = 0; i < 4; ++i) mxGetPr(argument.get())[i] = i + 1;
  const std::uint64_t argument_print = mexhost::fingerprint(argument.get());

  const mxArray* args[] = {actions.get(), argument.get()};
  try {
    std::vector<mexhost::ArrayPtr> results = loader_of_mode(mode).call("fuzz_misuse", nlhs, args);
    for (const mexhost::ArrayPtr& r : results) (void)mexhost::fingerprint(r.get());
  } catch (const mexhost::PluginError& error) {
    // Refused, misuse reported, or stopped at a fence: what the host is for.
    // A crash elsewhere is the host's.
    if (error.signal() != 0 && std::strstr(error.what(), "was stopped at a fence") == nullptr)
      fault("the plug-in crashed, not at a fence");
  }
  if (mexhost::fingerprint(argument.get()) != argument_print) fault("the plug-in's write into its argument stayed");
  if (mexhost::call_open()) fault("the call was left open");
  return 0;
}
