#include "benchmarks.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "loader.h"
#include "matrix_product.h"
#include "page_transpose.h"
#include "peak.h"

namespace {

// Each benchmark runs this often; the report keeps the best.
constexpr int kRepetitions = 3;

using mexhost::ArrayPtr;
using mexhost::Loader;
using mexhost::PluginPath;

// Each benchmark reports the work of one iteration (flops or bytes) as the
// counter "rate", which the report turns into a rate per second.
void set_work(benchmark::State& state, double work_per_iteration) {
  state.counters["rate"] = benchmark::Counter(work_per_iteration, benchmark::Counter::kIsIterationInvariantRate);
}

ArrayPtr random_array(std::vector<std::size_t> dims) {
  ArrayPtr array(mxCreateNumericArray_730(dims.size(), dims.data(), mxDOUBLE_CLASS, mxREAL));
  std::mt19937_64 random(dims.size() * 7919 + dims[0]);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  double* data = mxGetPr(array.get());
  for (std::size_t i = 0, n = mxGetNumberOfElements(array.get()); i < n; ++i) data[i] = uniform(random);
  return array;
}

// One loader per folder and mode for the whole run, so that every call after
// the first finds its plug-in cached.
Loader& loader(const std::string& folder, bool strict) {
  static std::map<std::pair<std::string, bool>, std::unique_ptr<Loader>> loaders;
  std::unique_ptr<Loader>& entry = loaders[{folder, strict}];
  if (!entry) entry = std::make_unique<Loader>(PluginPath({folder}), strict);
  return *entry;
}

void peak(benchmark::State& state, PeakLoop loop) {
  constexpr long iterations = 10'000'000;
  for (auto _ : state) loop.run(iterations);
  set_work(state, loop.flops_per_iteration * iterations);
}

struct ProductShape {
  const char* name;
  std::size_t m, k, n;
};

const ProductShape kProductShapes[] = {{"64", 64, 64, 64},
                                       {"256", 256, 256, 256},
                                       {"1024", 1024, 1024, 1024},
                                       {"2048", 2048, 2048, 2048},
                                       {"4096x64x4096", 4096, 64, 4096}};

void matmul_through_host(benchmark::State& state, ProductShape s, std::string plugin_dir) {
  Loader& host = loader(plugin_dir, false);
  ArrayPtr a = random_array({s.m, s.k}), b = random_array({s.k, s.n});
  const mxArray* args[] = {a.get(), b.get()};
  for (auto _ : state) benchmark::DoNotOptimize(host.call("matmul", 1, args));
  set_work(state, 2.0 * double(s.m) * double(s.k) * double(s.n));
}

void matmul_kernel(benchmark::State& state, ProductShape s, MatrixProductKernel kernel) {
  std::vector<double> a(s.m * s.k, 0.5), b(s.k * s.n, 0.25), c(s.m * s.n);
  for (auto _ : state) {
    kernel(a.data(), b.data(), c.data(), s.m, s.k, s.n);
    benchmark::ClobberMemory();
  }
  set_work(state, 2.0 * double(s.m) * double(s.k) * double(s.n));
}

struct PageShape {
  const char* name;
  std::vector<std::size_t> dims;
};

const PageShape kPageShapes[] = {{"4096x4096", {4096, 4096}},
                                 {"4095x4095", {4095, 4095}},
                                 {"64x64x4096", {64, 64, 4096}},
                                 {"1x16777216", {1, 16777216}},
                                 {"2x3x1000000", {2, 3, 1000000}}};

std::size_t bytes_of(const std::vector<std::size_t>& dims) {
  std::size_t count = 1;
  for (std::size_t d : dims) count *= d;
  return count * sizeof(double);
}

void pageflip_through_host(benchmark::State& state, PageShape s, std::string plugin_dir) {
  Loader& host = loader(plugin_dir, false);
  ArrayPtr x = random_array(s.dims);
  const mxArray* args[] = {x.get()};
  for (auto _ : state) benchmark::DoNotOptimize(host.call("pageflip", 1, args));
  set_work(state, double(bytes_of(s.dims)));
}

// The transpose alone into a destination already written, as memcpy_warm.
void pageflip_kernel(benchmark::State& state, PageShape s) {
  const std::size_t count = bytes_of(s.dims) / sizeof(double);
  const std::size_t m = s.dims[0], n = s.dims[1], pages = count / (m * n);
  std::vector<double> from(count, 1.0), to(count, 2.0);
  for (auto _ : state) {
    transpose_pages(from.data(), to.data(), m, n, pages);
    benchmark::ClobberMemory();
  }
  set_work(state, double(bytes_of(s.dims)));
}

void memcpy_warm(benchmark::State& state, PageShape s) {
  const std::size_t bytes = bytes_of(s.dims);
  std::vector<char> from(bytes, 1), to(bytes, 2);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  set_work(state, double(bytes));
}

// A destination new to the process each time, as a new result is: its pages
// fault in as the copy first writes them.
void memcpy_fresh(benchmark::State& state, PageShape s) {
  const std::size_t bytes = bytes_of(s.dims);
  std::vector<char> from(bytes, 1);
  for (auto _ : state) {
    std::unique_ptr<char, decltype(&std::free)> to(static_cast<char*>(std::malloc(bytes)), &std::free);
    std::memcpy(to.get(), from.data(), bytes);
    benchmark::DoNotOptimize(to.get());
    benchmark::ClobberMemory();
  }
  set_work(state, double(bytes));
}

void idle_call(benchmark::State& state, bool strict, std::string bench_plugin_dir) {
  Loader& host = loader(bench_plugin_dir, strict);
  ArrayPtr x = random_array({1, 1});
  const mxArray* args[] = {x.get()};
  for (auto _ : state) benchmark::DoNotOptimize(host.call("bench_idle", 0, args));
  set_work(state, 1.0);
}

}  // namespace

void register_benchmarks(const std::string& plugin_dir, const std::string& bench_plugin_dir) {
  for (const PeakLoop& loop : available_peak_loops()) {
    const std::string name = std::string("peak/") + (loop.fused ? "fma/" : "no_fma/") + instruction_set_name(loop.set);
    benchmark::RegisterBenchmark(name.c_str(), peak, loop)->UseRealTime()->Repetitions(kRepetitions);
  }
  for (const ProductShape& s : kProductShapes) {
    benchmark::RegisterBenchmark((std::string("matmul/host/") + s.name).c_str(), matmul_through_host, s, plugin_dir)
        ->UseRealTime()
        ->Repetitions(kRepetitions)
        ->Unit(benchmark::kMillisecond);
    // The plain loop runs at well under a GFLOP/s: one product of 1024 takes seconds.
    if (s.m == s.k && s.m <= 1024) {
      auto* reference = benchmark::RegisterBenchmark((std::string("matmul/reference/") + s.name).c_str(), matmul_kernel,
                                                     s, matrix_multiply_reference);
      reference->UseRealTime()->Unit(benchmark::kMillisecond);
      if (s.m == 1024)
        reference->Iterations(1);
      else
        reference->Repetitions(kRepetitions);
    }
  }
  // The kernels alone into a warm result: every instruction set at 1024, and
  // the selected one at every shape, to show what the host's call adds.
  for (InstructionSet set : available_instruction_sets())
    for (const ProductShape& s : kProductShapes) {
      if (set != best_instruction_set() && s.m != 1024) continue;
      benchmark::RegisterBenchmark((std::string("matmul/kernel/") + instruction_set_name(set) + "/" + s.name).c_str(),
                                   matmul_kernel, s, matrix_product_kernel(set))
          ->UseRealTime()
          ->Repetitions(kRepetitions)
          ->Unit(benchmark::kMillisecond);
    }
  for (const PageShape& s : kPageShapes) {
    benchmark::RegisterBenchmark((std::string("pageflip/host/") + s.name).c_str(), pageflip_through_host, s, plugin_dir)
        ->UseRealTime()
        ->Repetitions(kRepetitions)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("pageflip/kernel/") + s.name).c_str(), pageflip_kernel, s)
        ->UseRealTime()
        ->Repetitions(kRepetitions)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("memcpy/warm/") + s.name).c_str(), memcpy_warm, s)
        ->UseRealTime()
        ->Repetitions(kRepetitions)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("memcpy/fresh/") + s.name).c_str(), memcpy_fresh, s)
        ->UseRealTime()
        ->Repetitions(kRepetitions)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("call/non_strict", idle_call, false, bench_plugin_dir)
      ->UseRealTime()
      ->Repetitions(kRepetitions);
  benchmark::RegisterBenchmark("call/strict", idle_call, true, bench_plugin_dir)
      ->UseRealTime()
      ->Repetitions(kRepetitions);
}
