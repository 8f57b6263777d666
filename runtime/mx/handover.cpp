// Data blocks that change hands with an outside owner: a result's block
// taken for NumPy, an argument's data lent by it (mx_host.h).
#include <cstring>

#include "array.h"
#include "array_state.h"
#include "mx_host.h"
#include "storage.h"

namespace mexhost {

namespace {

bool has_plain_data(const mxArray* a) {
  return !a->sparse && !a->complex && !holds_arrays(a) && a->class_id != mxFUNCTION_CLASS && a->count != 0;
}

}  // namespace

TakenData take_data(mxArray* a) {
  // Liveness comes before has_plain_data, which reads the array's fields.
  if (a == nullptr || !is_live_array(a) || !has_plain_data(a) || a->real == nullptr) return {};
  TakenData taken{a->real, a->real_capacity};
  // The array lives on as an empty 0x0 one without a block, so the block has one owner; its
  // capacity travels with it for release_taken_data.
  a->real = nullptr;
  a->real_capacity = 0;
  a->real_from_scratch = false;
  a->dims = {0, 0};
  a->count = 0;
  a->bytes = 0;
  return taken;
}

void release_taken_data(const TakenData& data) { release_zeroed(data.block, data.capacity); }

ArrayPtr lend_data(mxClassID class_id, std::span<const std::size_t> dims, void* block) {
  ArrayPtr a(new_array(class_id, false, std::span<const std::size_t>{}));
  const std::vector<std::size_t> shape = normalized_dims(dims);
  const std::size_t bytes = data_bytes(class_id, shape, 0);
  // Frees the block that came with the empty array before the lent pointer replaces it, or it
  // would leak.
  release_zeroed(a->real, a->real_capacity);
  a->dims = shape;
  // Derived from the bytes: a 2x3 double has 48, so 48 / 8 gives 6 elements.
  a->count = bytes / element_size(class_id);
  a->bytes = a->real_capacity = bytes;
  a->real = block;
  a->real_from_scratch = false;
  if (block != nullptr) array_state().lent_blocks.insert(block);
  return a;
}

}  // namespace mexhost
