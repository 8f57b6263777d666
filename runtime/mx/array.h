// The inside of a host array. Only libmx's own sources include this.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "mx.h"

namespace mexhost {
struct CallContext;
}

struct mxArray_tag {
  mxClassID class_id = mxDOUBLE_CLASS;
  bool complex = false;
  std::vector<std::size_t> dims;  // at least two; no trailing singletons beyond the second
  std::size_t count = 0;          // product of dims
  std::size_t bytes = 0;          // bytes in use in each data block: count elements (a struct: count * fields)
  std::size_t real_capacity = 0;  // bytes the real block holds, at least bytes
  std::size_t imag_capacity = 0;
  void* real = nullptr;            // column-major; for a cell or struct, mxArray* slots
  void* imag = nullptr;            // only for complex numeric arrays
  bool real_from_scratch = false;  // the block came from mxMalloc/mxCalloc through a setter
  // Complex data in one block, each element's parts side by side, for a
  // plug-in of the interleaved layout until its call ends (interleaved.cpp).
  bool interleaved = false;
  bool imag_from_scratch = false;
  std::vector<std::string> fields;              // a struct's field names, in order
  const mexhost::CallContext* owner = nullptr;  // the plug-in call that made it and still owns it; null: the host
  bool persistent = false;                      // made persistent by its plug-in, which alone may destroy it
  bool placed = false;                          // sits in a cell or struct
  // A sparse matrix (double or logical, 2-D): the data blocks hold nzmax
  // values, ir their row indices, jc the start of each column (n + 1).
  bool sparse = false;
  std::size_t nzmax = 0;
  void* ir = nullptr;
  void* jc = nullptr;
  std::size_t ir_capacity = 0;  // bytes each index block holds
  std::size_t jc_capacity = 0;
  bool ir_from_scratch = false;  // handed over by mxSetIr / mxSetJc
  bool jc_from_scratch = false;
  // A function handle's payload: what it calls, opaque to the array library;
  // copies of the array share it.
  std::shared_ptr<const void> payload;
};

namespace mexhost {

std::size_t element_size(mxClassID class_id);  // 0 for classes without storage
bool is_numeric_class(mxClassID class_id);

// The shape as the host keeps it: at least two dimensions, no trailing
// singletons beyond the second.
std::vector<std::size_t> normalized_dims(std::span<const std::size_t> dims);
// The bytes of each data block of such an array; raises when they overflow.
std::size_t data_bytes(mxClassID class_id, std::span<const std::size_t> dims, std::size_t fields);

// Creates an array of the given class and shape in the current call; raises
// when the shape overflows or memory runs out. A struct gets the fields.
mxArray* new_array(mxClassID class_id, bool complex, std::span<const std::size_t> dims,
                   std::vector<std::string> fields = {});

// Frees one array's own storage, not the arrays it holds.
void free_array_storage(mxArray* a);

// Cells and structs hold arrays: a cell one slot per element, a struct one
// per field of each element (element i's field f at i * fields + f).
inline bool holds_arrays(const mxArray* a) { return a->class_id == mxCELL_CLASS || a->class_id == mxSTRUCT_CLASS; }
inline std::span<mxArray*> element_slots(const mxArray* a) {
  if (!holds_arrays(a)) return {};
  return {static_cast<mxArray**>(a->real), a->bytes / sizeof(mxArray*)};
}
inline mxArray** cell_slots(const mxArray* a) { return static_cast<mxArray**>(a->real); }

// Destroys a, an array the open call made (or a persistent one), and every
// array it holds, at once; they leave the call's list of what it made.
// destroy_host_array (mx_host.h) is the same for what the host owns.
void destroy_call_array(mxArray* a);

// One block with bytes in use after holding used, its contents kept; what
// grows is zero-filled. Raises when memory runs out.
void resize_block(void*& block, std::size_t& capacity, bool& from_scratch, std::size_t used, std::size_t bytes);

// Changes the bytes in use of a's data blocks, keeping their contents: all
// of a block the plug-in installed (it owns them), the bytes in use of the
// host's own, the rest zero-filled. A block too small is replaced by a larger
// one; an installed one stays valid until the open call ends, as the plug-in
// may still write into it. Raises when memory runs out.
void resize_data(mxArray* a, std::size_t bytes);

// The array whose real or imaginary data block starts at block, or null.
// Looks through every array: for the paths of misuse only.
mxArray* array_holding(const void* block);

// mxRealloc of an array's own data block: a scratch block of n bytes with its
// contents, for the plug-in to install with the block's setter; until then
// the array keeps the old block. Raises when block is no array's.
void* reallocate_array_data(void* block, std::size_t n);

}  // namespace mexhost
