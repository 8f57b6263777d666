// Calls the modules through the real loader, in strict mode, with argument
// lists decoded from the input. A refusal (PluginError) is a fine outcome; a
// crash, a sanitizer report, a leak or a strict-mode finding is a fault.
//
// Input: module, requested result count, argument count, then each argument:
// kind (class, complexity), dimension count, dimension values, data bytes.
// Missing bytes read as zero, so every input decodes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "graphics_objects.h"
#include "loader.h"
#include "mex_host.h"
#include "mx_host.h"
#include "plugin_error.h"

namespace {

using mexhost::ArrayPtr;

// The seven modules in a fixed order, so that a seed keeps its meaning as
// modules join the build; a module not built yet skips the input.
constexpr const char* kModules[] = {"trigcurves", "widecurves", "echotext", "charrows",
                                    "matmul",     "gridflip",   "pageflip"};
constexpr std::size_t kMaxElements = 256;
constexpr int kMaxCellDepth = 2;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }
  void fill(void* out, std::size_t bytes) {
    std::size_t taken = bytes < size_ ? bytes : size_;
    if (taken != 0) std::memcpy(out, data_, taken);
    data_ += taken;
    size_ -= taken;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

bool built(const char* module) {
  static const std::set<std::string> names = [] {
    std::set<std::string> found;
    std::istringstream list(BUILT_MODULES);
    for (std::string name; std::getline(list, name, ',');) found.insert(name);
    return found;
  }();
  return names.count(module) != 0;
}

// Up to four dimensions, mostly 0 to 3 long, now and then up to 15, never
// more than kMaxElements elements in all.
std::vector<std::size_t> decode_dims(Input& in) {
  std::vector<std::size_t> dims(1 + in.byte() % 4);
  std::size_t elements = 1;
  for (std::size_t& d : dims) {
    std::uint8_t b = in.byte();
    d = (b & 0x80) ? b % 16 : b % 4;
    if (d != 0 && elements * d > kMaxElements) d = 1;
    elements *= d == 0 ? 1 : d;
  }
  return dims;
}

ArrayPtr decode_array(Input& in, int depth);

ArrayPtr decode_cell(Input& in, const std::vector<std::size_t>& dims, int depth) {
  ArrayPtr cell(mxCreateCellArray_730(dims.size(), dims.data()));
  std::size_t n = mxGetNumberOfElements(cell.get());
  for (std::size_t i = 0; i < n; ++i) {
    // A cell left empty when the depth runs out or the input asks for it.
    if (depth >= kMaxCellDepth || in.byte() % 4 == 0) continue;
    mxSetCell_730(cell.get(), i, decode_array(in, depth + 1).release());
  }
  return cell;
}

ArrayPtr decode_array(Input& in, int depth) {
  static constexpr mxClassID kClasses[] = {
      mxDOUBLE_CLASS, mxSINGLE_CLASS, mxINT8_CLASS,   mxUINT8_CLASS,   mxINT16_CLASS, mxUINT16_CLASS, mxINT32_CLASS,
      mxUINT32_CLASS, mxINT64_CLASS,  mxUINT64_CLASS, mxLOGICAL_CLASS, mxCHAR_CLASS,  mxCELL_CLASS,   mxDOUBLE_CLASS};
  std::uint8_t kind = in.byte();
  mxClassID class_id = kClasses[kind % std::size(kClasses)];
  bool complex = (kind & 0x80) != 0 && class_id != mxLOGICAL_CLASS && class_id != mxCHAR_CLASS;
  std::vector<std::size_t> dims = decode_dims(in);

  if (class_id == mxCELL_CLASS) return decode_cell(in, dims, depth);
  ArrayPtr a(class_id == mxCHAR_CLASS
                 ? mxCreateCharArray_730(dims.size(), dims.data())
                 : mxCreateNumericArray_730(dims.size(), dims.data(), class_id, complex ? mxCOMPLEX : mxREAL));
  std::size_t n = mxGetNumberOfElements(a.get());
  if (class_id == mxLOGICAL_CLASS) {
    auto* truth = static_cast<mxLogical*>(mxGetData(a.get()));
    for (std::size_t i = 0; i < n; ++i) truth[i] = (in.byte() & 1) != 0;
  } else {
    // Raw bytes: any code (zero, non-ASCII, surrogates), NaN, infinities.
    in.fill(mxGetData(a.get()), n * mxGetElementSize(a.get()));
    if (complex && class_id == mxDOUBLE_CLASS) in.fill(mxGetPi(a.get()), n * sizeof(double));
  }
  return a;
}

mexhost::Loader& strict_loader() {
  static mexhost::Loader loader(mexhost::PluginPath({MEXHOST_PLUGIN_DIR}), true, true);
  return loader;
}

}  // namespace

// The shared sanitizer runtime, which the plug-ins link against too, comes
// after the C++ runtime in this program's library list; that order is safe
// here, as the C++ runtime replaces no allocator.
extern "C" const char* __asan_default_options() { return "verify_asan_link_order=0"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // What the modules print is of no interest here, only that printing is safe.
  mexhost::set_console_sink([](std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const char* module = kModules[in.byte() % std::size(kModules)];
  if (!built(module)) return -1;  // keeps the input out of the corpus
  int nlhs = in.byte() % 4;
  std::size_t arg_count = in.byte() % 4;

  std::vector<ArrayPtr> args;
  for (std::size_t i = 0; i < arg_count; ++i) args.push_back(decode_array(in, 0));
  std::vector<const mxArray*> handles;
  for (const ArrayPtr& a : args) handles.push_back(a.get());

  try {
    std::vector<ArrayPtr> results = strict_loader().call(module, nlhs, handles);
    // Reading every result through makes a bad one show up here.
    for (const ArrayPtr& r : results) (void)mexhost::fingerprint(r.get());
  } catch (const mexhost::PluginError& error) {
    if (std::strstr(error.what(), "Strict check:") != nullptr) {
      std::fprintf(stderr, "%s: %s\n", module, error.what());
      std::abort();
    }
  }
  // Each input starts with no figure, as the plot modules leave theirs open.
  mexhost::graphics::close_all_figures();
  return 0;
}
