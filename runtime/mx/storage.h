// Zero-filled, 64-byte aligned data blocks for array contents.
#pragma once

#include <cstddef>

namespace mexhost {

void* allocate_zeroed(std::size_t bytes);  // null when out of memory
void release_zeroed(void* block, std::size_t bytes);

}  // namespace mexhost
