// C = A * B on bare column-major double data. Each element of C is the
// running sum, from +0.0, of the rounded products a(i,k) * b(k,j) added one
// at a time in ascending k, with no fused multiply-add: the order is part of
// the result, so every implementation agrees bit for bit.
#pragma once

#include <cstddef>

// a is mA-by-nA, b is mB-by-nB, c is mA-by-nB. The inner sums run over mB
// terms; the caller makes sure nA equals mB. nA is not read.
void matrix_product(const double* a, const double* b, double* c, std::size_t mA, std::size_t nA, std::size_t mB,
                    std::size_t nB);

// The plain triple loop: the oracle that tests and benchmarks compare with.
void matrix_product_reference(const double* a, const double* b, double* c, std::size_t mA, std::size_t nA,
                              std::size_t mB, std::size_t nB);
