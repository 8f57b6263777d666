// The plain loop and the table of the blocked kernels. Built with
// -ffp-contract=off: a fused multiply-add would round once where the
// defined order rounds twice.
#include "matrix_product.h"

// The blocked kernels, one per instruction set, of matrix_product_SET.h (kernels_of_set.cpp).
#define INSTRUCTION_SET(name, ...) \
  void matrix_product_##name(const double* a, const double* b, double* c, std::size_t m, std::size_t k, std::size_t n);
#include "instruction_sets.def"
#undef INSTRUCTION_SET

namespace {

// In the order of the sets.
constexpr MatrixProductKernel kKernels[] = {
#define INSTRUCTION_SET(name, ...) matrix_product_##name,
#include "instruction_sets.def"
#undef INSTRUCTION_SET
};

}  // namespace

MatrixProductKernel matrix_product_kernel(InstructionSet set) { return kKernels[static_cast<std::size_t>(set)]; }

void matrix_multiply(const double* a, const double* b, double* c, std::size_t m, std::size_t k, std::size_t n) {
  static const MatrixProductKernel kernel = matrix_product_kernel(best_instruction_set());
  kernel(a, b, c, m, k, n);
}

void matrix_multiply_reference(const double* a, const double* b, double* c, std::size_t m, std::size_t k,
                               std::size_t n) {
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      double sum = +0.0;
      for (std::size_t p = 0; p < k; ++p) sum += a[i + p * m] * b[p + j * k];
      c[i + j * m] = sum;
    }
  }
}
