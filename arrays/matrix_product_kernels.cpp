/*
 * Picks the matrix product for an instruction set; sse2 and unlisted values get
 * matrix_product_sse2.
 */
#include "matrix_product_kernels.h"

MatrixProductKernel matrix_product_kernel(InstructionSet set) {
  switch (set) {
    case InstructionSet::avx512: return matrix_product_avx512;
    case InstructionSet::avx2: return matrix_product_avx2;
    case InstructionSet::sse2: break;
  }
  return matrix_product_sse2;
}
