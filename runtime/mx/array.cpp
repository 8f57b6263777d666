#include "array.h"

#include <cstring>
#include <limits>
#include <string>
#include <unordered_set>

#include "call_context.h"
#include "call_error.h"
#include "storage.h"

namespace mexhost {

std::size_t element_size(mxClassID class_id) {
  switch (class_id) {
    case mxCELL_CLASS: return sizeof(mxArray*);
    case mxLOGICAL_CLASS: return sizeof(mxLogical);
    case mxCHAR_CLASS: return sizeof(mxChar);
    case mxDOUBLE_CLASS: return 8;
    case mxSINGLE_CLASS: return 4;
    case mxINT8_CLASS:
    case mxUINT8_CLASS: return 1;
    case mxINT16_CLASS:
    case mxUINT16_CLASS: return 2;
    case mxINT32_CLASS:
    case mxUINT32_CLASS: return 4;
    case mxINT64_CLASS:
    case mxUINT64_CLASS: return 8;
    default: return 0;
  }
}

bool is_numeric_class(mxClassID class_id) {
  return class_id >= mxDOUBLE_CLASS && class_id <= mxUINT64_CLASS;
}

const char* class_name(mxClassID class_id) {
  switch (class_id) {
    case mxCELL_CLASS: return "cell";
    case mxSTRUCT_CLASS: return "struct";
    case mxLOGICAL_CLASS: return "logical";
    case mxCHAR_CLASS: return "char";
    case mxDOUBLE_CLASS: return "double";
    case mxSINGLE_CLASS: return "single";
    case mxINT8_CLASS: return "int8";
    case mxUINT8_CLASS: return "uint8";
    case mxINT16_CLASS: return "int16";
    case mxUINT16_CLASS: return "uint16";
    case mxINT32_CLASS: return "int32";
    case mxUINT32_CLASS: return "uint32";
    case mxINT64_CLASS: return "int64";
    case mxUINT64_CLASS: return "uint64";
    case mxFUNCTION_CLASS: return "function_handle";
    default: return "unknown";
  }
}

namespace {

// Every array that exists, so that a stale or made-up handle is refused
// instead of being read.
std::unordered_set<const mxArray*>& live_arrays() {
  static std::unordered_set<const mxArray*> arrays;
  return arrays;
}

// Hosts keep at least two dimensions and drop trailing singletons beyond the
// second; no dimensions at all is the 0-by-0 empty array.
std::vector<std::size_t> normalized_dims(std::span<const std::size_t> dims) {
  std::vector<std::size_t> out(dims.begin(), dims.end());
  if (out.empty()) out = {0, 0};
  if (out.size() == 1) out.push_back(1);
  while (out.size() > 2 && out.back() == 1) out.pop_back();
  return out;
}

}  // namespace

mxArray* new_array(mxClassID class_id, bool complex, std::span<const std::size_t> dims) {
  std::vector<std::size_t> shape = normalized_dims(dims);
  std::size_t count = 1;
  for (std::size_t d : shape) {
    if (d != 0 && count > std::numeric_limits<std::size_t>::max() / d) raise("Requested array is too large.");
    count *= d;
  }
  std::size_t size = element_size(class_id);
  if (count != 0 && count > std::numeric_limits<std::size_t>::max() / size)
    raise("Requested array is too large.");

  auto* a = new mxArray;
  a->class_id = class_id;
  a->complex = complex;
  a->dims = std::move(shape);
  a->count = count;
  a->bytes = count * size;
  a->real = allocate_zeroed(a->bytes);
  if (complex) a->imag = allocate_zeroed(a->bytes);
  if (a->real == nullptr || (complex && a->imag == nullptr)) {
    const std::size_t bytes = a->bytes;  // a is gone once its storage is freed
    free_array_storage(a);
    raise("Out of memory: cannot create a " + std::to_string(bytes) + "-byte array.");
  }
  live_arrays().insert(a);
  track_created(a);
  return a;
}

bool is_live_array(const mxArray* a) { return live_arrays().count(a) != 0; }

void free_array_storage(mxArray* a) {
  live_arrays().erase(a);
  release_zeroed(a->real, a->bytes);
  release_zeroed(a->imag, a->bytes);
  delete a;
}

}  // namespace mexhost
