// The fast matrix product, one kernel per instruction set. Each computes
// C = A * B on bare column-major data exactly as the plain loop does: every
// element is the running sum from +0.0 of the rounded products a(i,p)*b(p,j)
// in ascending p, with separate multiply and add instructions, so every bit
// of the result matches the reference.
//
// a holds m rows (at least k columns of it are read), b holds k rows and n
// columns, c receives m rows and n columns. When k is 0, c is set to +0.0.
#pragma once

#include <cstddef>

#include "cpu_features.h"

using MatrixProductKernel = void (*)(const double* a, const double* b, double* c, std::size_t m, std::size_t k,
                                     std::size_t n);

void matrix_product_sse2(const double* a, const double* b, double* c, std::size_t m, std::size_t k, std::size_t n);
void matrix_product_avx2(const double* a, const double* b, double* c, std::size_t m, std::size_t k, std::size_t n);
void matrix_product_avx512(const double* a, const double* b, double* c, std::size_t m, std::size_t k,
                           std::size_t n);

// The kernel built for one instruction set; the caller makes sure the CPU runs it.
MatrixProductKernel matrix_product_kernel(InstructionSet set);
