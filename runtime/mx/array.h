// The inside of a host array. Only libmx's own sources include this.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "mx.h"

struct mxArray_tag {
  mxClassID class_id = mxDOUBLE_CLASS;
  bool complex = false;
  std::vector<std::size_t> dims;  // at least two; no trailing singletons beyond the second
  std::size_t count = 0;          // product of dims
  std::size_t bytes = 0;          // size of each data block
  void* real = nullptr;           // column-major; for a cell, count mxArray* slots
  void* imag = nullptr;           // only for complex numeric arrays
  bool in_call = false;  // made by the open call and not yet passed to the host
  bool placed = false;  // sits in a cell
};

namespace mexhost {

std::size_t element_size(mxClassID class_id);  // 0 for classes without storage
bool is_numeric_class(mxClassID class_id);

// Creates an array of the given class and shape in the current call; raises
// when the shape overflows or memory runs out.
mxArray* new_array(mxClassID class_id, bool complex, std::span<const std::size_t> dims);

// Frees one array's own storage, not the elements of a cell.
void free_array_storage(mxArray* a);

inline mxArray** cell_slots(const mxArray* a) { return static_cast<mxArray**>(a->real); }

}  // namespace mexhost
