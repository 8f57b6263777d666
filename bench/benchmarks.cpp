#include "benchmarks.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

#include <map>
#include <memory>
#include <new>
#include <random>
#include <tuple>
#include <vector>

#include "interpreter.h"
#include "kernel_parts.h"
#include "loader.h"
#include "matrix_product.h"
#include "page_transpose.h"
#include "peak.h"
#include "streaming_copy.h"

namespace {

using mexhost::ArrayPtr;
using mexhost::Fence;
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
Loader& loader(const std::string& folder, bool strict, Fence fence = Fence::none) {
  static std::map<std::tuple<std::string, bool, Fence>, std::unique_ptr<Loader>> loaders;
  std::unique_ptr<Loader>& entry = loaders[{folder, strict, fence}];
  if (!entry) entry = std::make_unique<Loader>(PluginPath({folder}), strict, false, fence);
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

double flops_of(const ProductShape& s) { return 2.0 * double(s.m) * double(s.k) * double(s.n); }

// The page faults of this process so far.
long page_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// A product through the host by the plug-in named: matmul, or the reference
// library's dgemm made and called the same way.
void product_through_host(benchmark::State& state, ProductShape s, std::string folder, std::string plugin) {
  Loader& host = loader(folder, false);
  ArrayPtr a = random_array({s.m, s.k}), b = random_array({s.k, s.n});
  const mxArray* args[] = {a.get(), b.get()};
  const long faults = page_faults();
  for (auto _ : state) benchmark::DoNotOptimize(host.call(plugin, 1, args));
  set_work(state, flops_of(s));
  state.counters["faults"] = double(page_faults() - faults) / double(state.iterations());
}

void product_kernel(benchmark::State& state, ProductShape s, MatrixProductKernel kernel) {
  std::vector<double> a(s.m * s.k, 0.5), b(s.k * s.n, 0.25), c(s.m * s.n);
  for (auto _ : state) {
    kernel(a.data(), b.data(), c.data(), s.m, s.k, s.n);
    benchmark::ClobberMemory();
  }
  set_work(state, flops_of(s));
}

// The page faults of the product's calls after the first, into a result
// already written: none means the packing space stays warm between calls.
// With fixed heap limits, as mexhost sets them (and for the rest of the
// process): blocks of 4 MiB and more mapped afresh each time.
void product_faults(benchmark::State& state, ProductShape s, bool fixed_heap_limits) {
  if (fixed_heap_limits) {
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
  }
  std::vector<double> a(s.m * s.k, 0.5), b(s.k * s.n, 0.25), c(s.m * s.n);
  matrix_multiply(a.data(), b.data(), c.data(), s.m, s.k, s.n);
  const long faults = page_faults();
  for (auto _ : state) {
    matrix_multiply(a.data(), b.data(), c.data(), s.m, s.k, s.n);
    benchmark::ClobberMemory();
  }
  state.counters["faults"] = double(page_faults() - faults) / double(state.iterations());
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

// One argument through the host by the plug-in named: pageflip, or a copy
// into a result made the same way (by streaming stores, or by memcpy). Each
// call's result is made by the host's own heap policy and destroyed before
// the next call; the page faults per call are counted too.
void move_through_host(benchmark::State& state, PageShape s, std::string folder, std::string plugin) {
  Loader& host = loader(folder, false);
  ArrayPtr x = random_array(s.dims);
  const mxArray* args[] = {x.get()};
  const long faults = page_faults();
  for (auto _ : state) benchmark::DoNotOptimize(host.call(plugin, 1, args));
  set_work(state, double(bytes_of(s.dims)));
  state.counters["faults"] = double(page_faults() - faults) / double(state.iterations());
}

// pageflip as a statement of the host language, as mexhost runs it at the
// prompt or in a script: y = pageflip(x), each call's result replacing the
// last one's.
void move_in_language(benchmark::State& state, PageShape s, std::string plugin_dir) {
  mexhost::lang::Interpreter interpreter(loader(plugin_dir, false));
  std::string dims;
  for (std::size_t d : s.dims) dims += (dims.empty() ? "" : ", ") + std::to_string(d);
  interpreter.run("x = rand(" + dims + "); y = pageflip(x);");
  for (auto _ : state) interpreter.run("y = pageflip(x);");
  set_work(state, double(bytes_of(s.dims)));
}

// A result written once before the loop and kept: no iteration pays page
// faults. Mapped with huge pages where the kernel allows them, as the host's
// large data blocks are: the fewest TLB misses a result can have.
struct Unmapper {
  std::size_t bytes;
  void operator()(double* p) const { munmap(p, bytes); }
};
std::unique_ptr<double, Unmapper> warm_block(std::size_t bytes) {
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  madvise(block, bytes, MADV_HUGEPAGE);
  std::memset(block, 0, bytes);
  return std::unique_ptr<double, Unmapper>(static_cast<double*>(block), Unmapper{bytes});
}

// The transpose alone, with one instruction set's kernels, into a warm result.
void transpose_kernel(benchmark::State& state, PageShape s, InstructionSet set) {
  ArrayPtr x = random_array(s.dims);
  const std::size_t bytes = bytes_of(s.dims), m = s.dims[0], n = s.dims[1];
  const std::size_t pages = bytes / sizeof(double) / (m * n);
  auto result = warm_block(bytes);
  for (auto _ : state) {
    transpose_pages_with(set, mxGetPr(x.get()), result.get(), m, n, pages);
    benchmark::ClobberMemory();
  }
  set_work(state, double(bytes));
}

// The parts of each kernel, beside the kernel: where its time goes.
struct AlignedDoubles {
  double* data;
  explicit AlignedDoubles(std::size_t count)
      : data(static_cast<double*>(std::aligned_alloc(64, (count * sizeof(double) + 63) / 64 * 64))) {
    if (data == nullptr) throw std::bad_alloc();
    std::memset(data, 0, count * sizeof(double));
  }
  ~AlignedDoubles() { std::free(data); }
  AlignedDoubles(const AlignedDoubles&) = delete;
  AlignedDoubles& operator=(const AlignedDoubles&) = delete;
};

enum class ProductPart { packing, micro_kernel, edge_tile };

// One part of the product of shape s (k at most 256) with one set's tiles.
// Packing counts the shape's flops, so that the kernel's rate over its rate
// is packing's share of the kernel's time; the tiles count their own flops
// (an edge tile only those of its rows and columns inside C).
void product_part(benchmark::State& state, ProductShape s, ProductParts parts, ProductPart part) {
  const std::size_t m = (s.m + parts.rows - 1) / parts.rows * parts.rows;
  const std::size_t n = (s.n + parts.columns - 1) / parts.columns * parts.columns;
  std::vector<double> a(s.m * s.k, 0.5), b(s.k * s.n, 0.25), c(s.m * s.n);
  AlignedDoubles packed_a(m * s.k), packed_b(n * s.k);
  parts.pack(a.data(), b.data(), s.m, s.k, s.n, packed_a.data, packed_b.data);
  for (auto _ : state) {
    switch (part) {
      case ProductPart::packing: parts.pack(a.data(), b.data(), s.m, s.k, s.n, packed_a.data, packed_b.data); break;
      case ProductPart::micro_kernel: parts.tiles(packed_a.data, packed_b.data, c.data(), s.m, s.k, s.n); break;
      case ProductPart::edge_tile: parts.edge_tile(packed_a.data, packed_b.data, c.data(), s.m, s.k); break;
    }
    benchmark::ClobberMemory();
  }
  const double whole_tiles = double(s.m / parts.rows * parts.rows) * double(s.n / parts.columns * parts.columns);
  const double edge = double(parts.rows - 1) * double(parts.columns - 1);
  const double work = part == ProductPart::packing        ? flops_of(s)
                      : part == ProductPart::micro_kernel ? 2.0 * whole_tiles * double(s.k)
                                                          : 2.0 * edge * double(s.k);
  set_work(state, work);
}

// One phase of the transpose, with one set's tiles, into a warm result.
void transpose_part(benchmark::State& state, PageShape s,
                    void (*phase)(const double*, double*, std::size_t, std::size_t, std::size_t)) {
  ArrayPtr x = random_array(s.dims);
  const std::size_t bytes = bytes_of(s.dims), m = s.dims[0], n = s.dims[1];
  const std::size_t pages = bytes / sizeof(double) / (m * n);
  auto result = warm_block(bytes);
  for (auto _ : state) {
    phase(mxGetPr(x.get()), result.get(), m, n, pages);
    benchmark::ClobberMemory();
  }
  set_work(state, double(bytes));
}

// The transpose of a result of `bytes`, streamed or kept in the cache
// whatever its size: where the two cross is where transpose_stream_bytes
// should be.
void transpose_threshold(benchmark::State& state, std::size_t bytes, bool square, bool streamed) {
  std::size_t m = 64, n = 64;
  if (square)
    while ((m + 1) * (m + 1) * sizeof(double) <= bytes) n = ++m;
  const std::size_t pages = square ? 1 : bytes / (m * n * sizeof(double));
  ArrayPtr x = random_array({m, n, pages});
  auto result = warm_block(m * n * pages * sizeof(double));
  for (auto _ : state) {
    transpose_pages_with(best_instruction_set(), mxGetPr(x.get()), result.get(), m, n, pages, streamed ? 0 : SIZE_MAX);
    benchmark::ClobberMemory();
  }
  set_work(state, double(m * n * pages * sizeof(double)));
}

// The streaming copy into a warm result; with zero_first, the result is
// zeroed first, as a host whose heap hands back freed memory must do for
// every numeric result: what one call costs at least with a warm heap.
void streaming_copy_warm(benchmark::State& state, PageShape s, bool zero_first) {
  ArrayPtr x = random_array(s.dims);
  const std::size_t bytes = bytes_of(s.dims);
  auto result = warm_block(bytes);
  for (auto _ : state) {
    if (zero_first) std::memset(result.get(), 0, bytes);
    streaming_copy(result.get(), mxGetPr(x.get()), bytes / sizeof(double));
    benchmark::ClobberMemory();
  }
  set_work(state, double(bytes));
}

// The idle plug-in given one argument of elements doubles: strict mode's
// copy and comparison of it is what grows with its size.
void idle_call(benchmark::State& state, bool strict, std::string bench_plugin_dir, std::size_t elements, Fence fence) {
  Loader& host = loader(bench_plugin_dir, strict, fence);
  ArrayPtr x = random_array({elements, 1});
  const mxArray* args[] = {x.get()};
  for (auto _ : state) benchmark::DoNotOptimize(host.call("bench_idle", 0, args));
  set_work(state, 1.0);
}

// A call that makes one result of elements doubles (a copy of its argument):
// what the guard zones of a result's block cost a call, made and checked.
void result_call(benchmark::State& state, bool strict, std::string bench_plugin_dir, std::size_t elements,
                 Fence fence) {
  Loader& host = loader(bench_plugin_dir, strict, fence);
  ArrayPtr x = random_array({elements, 1});
  const mxArray* args[] = {x.get()};
  for (auto _ : state) benchmark::DoNotOptimize(host.call("bench_memcpy", 1, args));
  set_work(state, 1.0);
}

// A loop of the host language that writes one element of x per turn, x
// having `elements` elements: a write in bounds changes x in place, so the
// rate of writes does not depend on x's size. The statement `t = k` in the
// same loop is the reference: the loop and a plain assignment alone.
void language_loop(benchmark::State& state, std::string bench_plugin_dir, std::size_t elements, std::string statement) {
  constexpr int kWrites = 1000;
  mexhost::lang::Interpreter interpreter(loader(bench_plugin_dir, false));
  interpreter.run("x = zeros(1, " + std::to_string(elements) + "); s.a = x; c = {x};");
  const std::string loop = "for k = 1:" + std::to_string(kWrites) + ", " + statement + "; end";
  for (auto _ : state) interpreter.run(loop);
  set_work(state, kWrites);
}

// A loop of the host language that grows a value from empty to `elements`
// elements, one per turn (x(k) = k, c{k} = k, s(k).a = k): work per
// element that stays flat as the count grows means growth costs no more
// than the elements it adds.
void language_growth(benchmark::State& state, std::string bench_plugin_dir, std::size_t elements,
                     std::string statement) {
  mexhost::lang::Interpreter interpreter(loader(bench_plugin_dir, false));
  const std::string loop =
      "x = []; c = {}; s = struct('a', {}); for k = 1:" + std::to_string(elements) + ", " + statement + "; end";
  for (auto _ : state) interpreter.run(loop);
  set_work(state, double(elements));
}

// In the order of the sets.
constexpr KernelParts (*kKernelParts[])() = {
#define INSTRUCTION_SET(name, ...) kernel_parts_##name,
#include "instruction_sets.def"
#undef INSTRUCTION_SET
};

// The results the streaming threshold is measured at, between the least
// threshold and a large last-level cache.
constexpr std::size_t kThresholdMiB[] = {4, 8, 12, 16, 32};

// Pages small enough that source and result stay in L2: the transpose's
// own work, without memory's.
const PageShape kInCachePages{"64x64x16", {64, 64, 16}};

}  // namespace

void register_benchmarks(const std::string& plugin_dir, const std::string& bench_plugin_dir, bool smoke) {
  // Every benchmark runs once a round, three rounds, and the report keeps
  // the best of each: on a shared machine each figure and the reference it
  // is compared with then meet the same spells of load. Times are the
  // process's CPU time (the kernel's page faults included), which leaves out
  // the spells another process holds the core. A smoke run does one round of
  // one iteration each.
  const int rounds = smoke ? 1 : 3;
  auto add = [smoke](const std::string& name, auto&&... function_and_arguments) {
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name.c_str(), function_and_arguments...);
    if (smoke) b->Iterations(1);
    return b;
  };
  for (int round = 0; round < rounds; ++round) {
    for (const PeakLoop& loop : available_peak_loops())
      add(std::string("peak/") + (loop.fused ? "fma/" : "no_fma/") + instruction_set_name(loop.set), peak, loop);
    for (const ProductShape& s : kProductShapes) {
      add(std::string("matmul/host/") + s.name, product_through_host, s, plugin_dir, "matmul")
          ->Unit(benchmark::kMillisecond);
      add(std::string("dgemm/host/") + s.name, product_through_host, s, bench_plugin_dir, "bench_dgemm")
          ->Unit(benchmark::kMillisecond);
      // The plain loop runs at well under a GFLOP/s: one product of 1024
      // takes seconds, and runs once.
      if (s.m == s.k && s.m < 1024)
        add(std::string("matmul/reference/") + s.name, product_kernel, s, matrix_multiply_reference)
            ->Unit(benchmark::kMillisecond);
      if (s.m == s.k && s.m == 1024 && round == 0)
        add(std::string("matmul/reference/") + s.name, product_kernel, s, matrix_multiply_reference)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    // The kernels alone into a warm result: every instruction set at 1024,
    // and the selected one at every shape, to show what the host's call adds.
    for (InstructionSet set : available_instruction_sets())
      for (const ProductShape& s : kProductShapes) {
        if (set != best_instruction_set() && s.m != 1024 && s.m != 64 && s.m != 256) continue;
        add(std::string("matmul/kernel/") + instruction_set_name(set) + "/" + s.name, product_kernel, s,
            matrix_product_kernel(set))
            ->Unit(benchmark::kMillisecond);
      }
    // Where each set's kernels spend their time: the product's packing, its
    // micro-kernel alone and an edge tile at the small shapes; the
    // transpose's reads alone and writes alone at the tiled shapes, and its
    // work in the cache.
    for (InstructionSet set : available_instruction_sets()) {
      const KernelParts parts = kKernelParts[static_cast<std::size_t>(set)]();
      const std::string name = instruction_set_name(set);
      for (const ProductShape& s : kProductShapes) {
        if (s.k > 256) continue;
        const std::string prefix = "matmul/parts/" + name + "/" + s.name + "/";
        add(prefix + "packing", product_part, s, parts.product, ProductPart::packing)->Unit(benchmark::kMicrosecond);
        add(prefix + "micro_kernel", product_part, s, parts.product, ProductPart::micro_kernel)
            ->Unit(benchmark::kMicrosecond);
        add(prefix + "edge_tile", product_part, s, parts.product, ProductPart::edge_tile)
            ->Unit(benchmark::kMicrosecond);
      }
      for (const PageShape& s : kPageShapes) {
        const std::size_t m = s.dims[0], n = s.dims[1];
        if (m == 1 || n == 1 || m * n <= 64) continue;  // no tiles: a copy, or small pages
        const std::string prefix = "pageflip/parts/" + name + "/" + s.name + "/";
        add(prefix + "read_only", transpose_part, s, parts.transpose.read_only)->Unit(benchmark::kMillisecond);
        add(prefix + "write_only", transpose_part, s, parts.transpose.write_only)->Unit(benchmark::kMillisecond);
      }
      add("pageflip/parts/" + name + "/in_cache", transpose_kernel, kInCachePages, set)->Unit(benchmark::kMicrosecond);
    }
    for (std::size_t mib : kThresholdMiB)
      for (const char* shape : {"64x64_pages", "square"})
        for (const char* kind : {"streamed", "cached"})
          add("pageflip/threshold/" + std::to_string(mib) + "MiB/" + shape + "/" + kind, transpose_threshold, mib << 20,
              shape[0] == 's', kind[0] == 's')
              ->Unit(benchmark::kMicrosecond);
    for (const PageShape& s : kPageShapes) {
      add(std::string("pageflip/host/") + s.name, move_through_host, s, plugin_dir, "pageflip")
          ->Unit(benchmark::kMillisecond);
      add(std::string("pageflip/mexhost/") + s.name, move_in_language, s, plugin_dir)->Unit(benchmark::kMillisecond);
      add(std::string("copy/stream/") + s.name, move_through_host, s, bench_plugin_dir, "bench_stream_copy")
          ->Unit(benchmark::kMillisecond);
      add(std::string("copy/memcpy/") + s.name, move_through_host, s, bench_plugin_dir, "bench_memcpy")
          ->Unit(benchmark::kMillisecond);
      add(std::string("copy/warm/") + s.name, streaming_copy_warm, s, false)->Unit(benchmark::kMillisecond);
      add(std::string("copy/warm_zeroed/") + s.name, streaming_copy_warm, s, true)->Unit(benchmark::kMillisecond);
      for (InstructionSet set : available_instruction_sets())
        add(std::string("pageflip/kernel/") + instruction_set_name(set) + "/" + s.name, transpose_kernel, s, set)
            ->Unit(benchmark::kMillisecond);
    }
    for (std::size_t elements : {std::size_t{1000}, std::size_t{1000000}}) {
      const std::string size = std::to_string(elements);
      add("lang/indexed_write/" + size, language_loop, bench_plugin_dir, elements, "x(k) = k");
      add("lang/indexed_write_reading_x/" + size, language_loop, bench_plugin_dir, elements,
          "x(min(k, numel(x))) = x(k) + 1");
    }
    add("lang/plain_assignment", language_loop, bench_plugin_dir, 1000, "t = k");
    for (std::size_t elements : {std::size_t{1000}, std::size_t{4000}}) {
      const std::string size = std::to_string(elements);
      add("lang/growth/numbers/" + size, language_growth, bench_plugin_dir, elements, "x(k) = k");
      add("lang/growth/cell/" + size, language_growth, bench_plugin_dir, elements, "c{k} = k");
      add("lang/growth/struct/" + size, language_growth, bench_plugin_dir, elements, "s(k).a = k");
    }
    add("call/non_strict", idle_call, false, bench_plugin_dir, 1, Fence::none);
    add("call/strict", idle_call, true, bench_plugin_dir, 1, Fence::none);
    add("call/non_strict/1MiB_argument", idle_call, false, bench_plugin_dir, std::size_t{1} << 17, Fence::none);
    add("call/strict/1MiB_argument", idle_call, true, bench_plugin_dir, std::size_t{1} << 17, Fence::none);
    add("call/non_strict/4_element_result", result_call, false, bench_plugin_dir, 4, Fence::none);
    add("call/strict/4_element_result", result_call, true, bench_plugin_dir, 4, Fence::none);
    // The fenced strict mode: a copy of each argument in fenced pages, and a mapping per block made.
    add("call/fenced", idle_call, true, bench_plugin_dir, 1, Fence::past);
    add("call/fenced/1MiB_argument", idle_call, true, bench_plugin_dir, std::size_t{1} << 17, Fence::past);
    add("call/fenced/4_element_result", result_call, true, bench_plugin_dir, 4, Fence::past);
  }
  // Last: the second sets the heap limits of the whole process.
  for (bool fixed : {false, true})
    add(std::string("matmul/faults/2048/") + (fixed ? "fixed_heap_limits" : "default_heap"), product_faults,
        kProductShapes[3], fixed)
        ->Iterations(smoke ? 1 : 5);
}
