// C = A * B on bare column-major double data, exactly: each element of C is
// the running sum, from +0.0, of the rounded products a(i,p) * b(p,j) added
// one at a time in ascending p, with no fused multiply-add. The order is part
// of the result, so every kernel agrees with the plain loop bit for bit.
//
// a is m-by-k (column stride m), b is k-by-n (column stride k), c receives
// m-by-n (column stride m). When k is 0 every element of c is +0.0; when m or
// n is 0 nothing is read or written.
#pragma once

#include <cstddef>

#include "cpu_features.h"

using MatrixProductKernel = void (*)(const double* a, const double* b, double* c, std::size_t m, std::size_t k,
                                     std::size_t n);

// With the kernel of the best instruction set this CPU runs, chosen once.
void matrix_multiply(const double* a, const double* b, double* c, std::size_t m, std::size_t k, std::size_t n);

// The kernel built for the given instruction set, which the CPU must run.
MatrixProductKernel matrix_product_kernel(InstructionSet set);

// The plain triple loop: the oracle that tests and benchmarks compare with.
void matrix_multiply_reference(const double* a, const double* b, double* c, std::size_t m, std::size_t k,
                               std::size_t n);
