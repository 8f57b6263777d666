// The packing space of the blocked matrix product: one block per process,
// kept from call to call and grown as needed, so that after the first call a
// product touches no page the process has not touched before, whatever limits
// the program sets on its heap. A caller that finds it taken (another thread
// in a product) gets a block of its own for the call.
#pragma once

#include <cstddef>

// At least `doubles` doubles, 64-byte aligned; null when there is no memory.
double* take_packing_space(std::size_t doubles);

// Hands back what take_packing_space gave (null is fine).
void give_back_packing_space(double* space);
