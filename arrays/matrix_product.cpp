// Built with -ffp-contract=off: a fused multiply-add would round once where
// the defined order rounds twice.
#include "matrix_product.h"

#include "matrix_product_kernels.h"

void matrix_product_reference(const double* a, const double* b, double* c, std::size_t mA, std::size_t /*nA*/,
                              std::size_t mB, std::size_t nB) {
  for (std::size_t i = 0; i < mA; ++i) {
    for (std::size_t j = 0; j < nB; ++j) {
      double sum = +0.0;
      for (std::size_t k = 0; k < mB; ++k) sum += a[i + k * mA] * b[k + j * mB];
      c[i + j * mA] = sum;
    }
  }
}

// The fastest kernel this CPU runs, chosen on the first call.
void matrix_product(const double* a, const double* b, double* c, std::size_t mA, std::size_t /*nA*/, std::size_t mB,
                    std::size_t nB) {
  static const MatrixProductKernel kernel = matrix_product_kernel(best_instruction_set());
  kernel(a, b, c, mA, mB, nB);
}
