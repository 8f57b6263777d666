// Times the reference library's single-threaded dgemm on the benchmark's
// shapes, in a process of its own so that the kernel it picks can be steered
// by its environment. Prints the kernel it ran, then one line per shape:
// name, GFLOP/s, largest difference from the exact product.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "matrix_product.h"

extern "C" {
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
            const int* ldc);
char* openblas_get_corename(void);
}

namespace {

struct Shape {
  const char* name;
  int m, k, n;
};

// The quickest of the products run in a second, at least three: on a shared
// machine the quickest is the one least disturbed by others.
double seconds_per_product(const std::vector<double>& a, const std::vector<double>& b, std::vector<double>& c,
                           const Shape& s) {
  const double one = 1.0, zero = 0.0;
  auto product = [&] {
    dgemm_("N", "N", &s.m, &s.n, &s.k, &one, a.data(), &s.m, b.data(), &s.k, &zero, c.data(), &s.m);
  };
  product();
  double quickest = 1e30, elapsed = 0;
  for (int runs = 0; runs < 3 || elapsed < 1.0; ++runs) {
    const auto start = std::chrono::steady_clock::now();
    product();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    quickest = std::min(quickest, seconds);
    elapsed += seconds;
  }
  return quickest;
}

}  // namespace

int main() {
  std::printf("core %s\n", openblas_get_corename());
  const Shape shapes[] = {{"64", 64, 64, 64},
                          {"256", 256, 256, 256},
                          {"1024", 1024, 1024, 1024},
                          {"2048", 2048, 2048, 2048},
                          {"4096x64x4096", 4096, 64, 4096}};
  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  for (const Shape& s : shapes) {
    std::vector<double> a(std::size_t(s.m) * s.k), b(std::size_t(s.k) * s.n), c(std::size_t(s.m) * s.n),
        exact(c.size());
    for (double& v : a) v = uniform(random);
    for (double& v : b) v = uniform(random);
    const double seconds = seconds_per_product(a, b, c, s);
    // The fast product equals the reference loop bit for bit (its tests
    // prove it), and takes seconds where the loop takes minutes.
    matrix_multiply(a.data(), b.data(), exact.data(), s.m, s.k, s.n);
    double largest = 0;
    for (std::size_t i = 0; i < c.size(); ++i) largest = std::fmax(largest, std::fabs(c[i] - exact[i]));
    std::printf("%s %.6g %.3g\n", s.name, 2.0 * s.m * s.k * s.n / seconds / 1e9, largest);
  }
}
