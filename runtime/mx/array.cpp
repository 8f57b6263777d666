#include "array.h"

#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "array_state.h"
#include "call_context.h"
#include "guard_zones.h"
#include "mx_host.h"
#include "scratch_blocks.h"
#include "size_views.h"
#include "storage.h"

namespace mexhost {

namespace {

struct ClassInfo {
  mxClassID id;
  const char* name;
  std::size_t element_size;  // 0 for classes without storage of their own
};

// Every class the host names, with the bytes of one element of its data.
constexpr ClassInfo kClasses[] = {
    {mxCELL_CLASS, "cell", sizeof(mxArray*)},
    {mxSTRUCT_CLASS, "struct", sizeof(mxArray*)},
    {mxLOGICAL_CLASS, "logical", sizeof(mxLogical)},
    {mxCHAR_CLASS, "char", sizeof(mxChar)},
    {mxDOUBLE_CLASS, "double", 8},
    {mxSINGLE_CLASS, "single", 4},
    {mxINT8_CLASS, "int8", 1},
    {mxUINT8_CLASS, "uint8", 1},
    {mxINT16_CLASS, "int16", 2},
    {mxUINT16_CLASS, "uint16", 2},
    {mxINT32_CLASS, "int32", 4},
    {mxUINT32_CLASS, "uint32", 4},
    {mxINT64_CLASS, "int64", 8},
    {mxUINT64_CLASS, "uint64", 8},
    {mxFUNCTION_CLASS, "function_handle", 0},
    {mxOPAQUE_CLASS, "opaque", 0},
    {mxOBJECT_CLASS, "object", 0},
};

const ClassInfo* class_info(mxClassID class_id) {
  for (const ClassInfo& c : kClasses)
    if (c.id == class_id) return &c;
  return nullptr;
}

}  // namespace

// Hosts keep at least two dimensions and drop trailing singletons beyond the
// second; no dimensions at all is the 0-by-0 empty array.
std::vector<std::size_t> normalized_dims(std::span<const std::size_t> dims) {
  std::vector<std::size_t> out(dims.begin(), dims.end());
  if (out.empty()) out = {0, 0};
  if (out.size() == 1) out.push_back(1);
  while (out.size() > 2 && out.back() == 1) out.pop_back();
  return out;
}

std::size_t data_bytes(mxClassID class_id, std::span<const std::size_t> dims, std::size_t fields) {
  std::size_t count = 1;
  for (std::size_t d : dims) {
    if (d != 0 && count > std::numeric_limits<std::size_t>::max() / d) raise("Requested array is too large.");
    count *= d;
  }
  std::size_t size = element_size(class_id) * (class_id == mxSTRUCT_CLASS ? fields : 1);
  if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) raise("Requested array is too large.");
  return count * size;
}

std::size_t element_size(mxClassID class_id) {
  const ClassInfo* c = class_info(class_id);
  return c == nullptr ? 0 : c->element_size;
}

bool is_numeric_class(mxClassID class_id) { return class_id >= mxDOUBLE_CLASS && class_id <= mxUINT64_CLASS; }

const char* class_name(mxClassID class_id) {
  const ClassInfo* c = class_info(class_id);
  return c == nullptr ? "unknown" : c->name;
}

mxArray* new_array(mxClassID class_id, bool complex, std::span<const std::size_t> dims,
                   std::vector<std::string> fields) {
  enter_interface(nullptr);
  std::vector<std::size_t> shape = normalized_dims(dims);
  const std::size_t bytes = data_bytes(class_id, shape, fields.size());
  std::size_t count = 1;
  for (std::size_t d : shape) count *= d;

  // Zeroed first, padding included, so that the header's bytes as a whole
  // are defined: strict mode compares them to see a stray write.
  auto* a = new (std::memset(::operator new(sizeof(mxArray)), 0, sizeof(mxArray))) mxArray;
  a->class_id = class_id;
  a->complex = complex;
  a->dims = std::move(shape);
  a->count = count;
  a->bytes = bytes;
  a->real_capacity = a->bytes;
  a->imag_capacity = complex ? a->bytes : 0;
  a->fields = std::move(fields);
  a->real = allocate_zeroed(a->bytes);
  if (complex) a->imag = allocate_zeroed(a->bytes);
  if (a->real == nullptr || (complex && a->imag == nullptr)) {
    const std::size_t bytes = a->bytes;  // a is gone once its storage is freed
    free_array_storage(a);
    raise("Out of memory: cannot create a " + std::to_string(bytes) + "-byte array.");
  }
  array_state().live_arrays.insert(a);
  track_created(a);
  return a;
}

bool is_live_array(const mxArray* a) { return array_state().live_arrays.count(a) != 0; }

// One data block with bytes in use after holding used. Growing within its
// capacity zero-fills a host block's tail, which may hold values of a larger
// shape; an installed block's bytes are all the plug-in's. A block too small
// is replaced by a new zeroed one holding its contents.
void resize_block(void*& block, std::size_t& capacity, bool& from_scratch, std::size_t used, std::size_t bytes) {
  if (bytes <= capacity) {
    if (!from_scratch && bytes > used) std::memset(static_cast<char*>(block) + used, 0, bytes - used);
    return;
  }
  void* grown = allocate_zeroed(bytes);
  if (grown == nullptr) raise("Out of memory: cannot grow an array to " + std::to_string(bytes) + " bytes.");
  const std::size_t contents = from_scratch ? capacity : used;
  if (contents != 0) std::memcpy(grown, block, contents);
  if (from_scratch && call_open()) {
    scratch_blocks().retire(block, capacity);
  } else {
    release_zeroed(block, capacity);
  }
  block = grown;
  capacity = bytes;
  from_scratch = false;
}

void resize_data(mxArray* a, std::size_t bytes) {
  resize_block(a->real, a->real_capacity, a->real_from_scratch, a->bytes, bytes);
  if (a->complex) resize_block(a->imag, a->imag_capacity, a->imag_from_scratch, a->bytes, bytes);
  a->bytes = bytes;
}

void free_array_storage(mxArray* a) {
  // What the open call wrote past its blocks is seen before they go.
  if (call_open()) {
    std::vector<std::string> findings;
    check_own_guards(a, "an array the call made", findings);
    for (std::string& f : findings) note_finding(std::move(f));
  }
  array_state().live_arrays.erase(a);
  drop_views(a);
  release_zeroed(a->real, a->real_capacity);
  release_zeroed(a->imag, a->imag_capacity);
  release_zeroed(a->ir, a->ir_capacity);
  release_zeroed(a->jc, a->jc_capacity);
  a->ir = a->jc = nullptr;
  a->real = a->imag = nullptr;
  a->dims = {};
  a->fields = {};
  // Released last: a handle's payload may hold arrays, destroyed here in turn.
  std::shared_ptr<const void> payload = std::move(a->payload);
  ArrayState& state = array_state();
  delete std::exchange(state.retired[state.next_retired], a);
  state.next_retired = (state.next_retired + 1) % state.retired.size();
  ++state.destroyed;
}

}  // namespace mexhost
