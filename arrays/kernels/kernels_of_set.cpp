// The kernels of one instruction set: the build compiles this file once per
// set, with that set's flags only, INSTRUCTION_SET_NAME naming the set and
// MATRIX_PRODUCT_TILE and PAGE_TRANSPOSE_TILE its headers, which give the
// width's operations and tiles to the families' one driver each.
#include MATRIX_PRODUCT_TILE
#include PAGE_TRANSPOSE_TILE

#define KERNEL_OF_SET_(family, set) family##_##set
#define KERNEL_OF_SET(family, set) KERNEL_OF_SET_(family, set)

void KERNEL_OF_SET(matrix_product, INSTRUCTION_SET_NAME)(const double* a, const double* b, double* c, std::size_t m,
                                                         std::size_t k, std::size_t n) {
  BlockedProduct<ProductTile>::run(a, b, c, m, k, n);
}

void KERNEL_OF_SET(transpose_blocked, INSTRUCTION_SET_NAME)(const double* src, double* dst, std::size_t m,
                                                            std::size_t n, std::size_t pages, bool stream) {
  transpose_blocked<TransposeTile>(src, dst, m, n, pages, stream);
}
