// ./run bench: runs every benchmark in this process, then prints one table
// of figures with their ratios to the references measured beside them, and
// the targets they are held to, and writes it as JSON.
//
// Usage: mexhost_bench RESULTS_JSON [--smoke] [benchmark flags...]
// --smoke runs every benchmark once, to show that all of them still run; its
// figures mean nothing, so it prints one line and writes the table only.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "benchmarks.h"
#include "cpu_features.h"
#include "page_transpose.h"

namespace {

// Keeps each benchmark's best figure over its rounds (its rate per
// second, or its page faults per call), beside Google Benchmark's own console
// output: on a shared machine the best run is the one least disturbed by
// others.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  // Without show (a smoke run), Google Benchmark's own lines are left out and
  // only failed runs are told.
  CollectingReporter(OutputOptions options, bool show) : ConsoleReporter(options), show_(show) {}
  bool ReportContext(const Context& context) override { return !show_ || ConsoleReporter::ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    if (show_) ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      ++count;
      if (run.error_occurred) ++errors;
      if (run.error_occurred && !show_)
        std::fprintf(stderr, "%s failed: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const std::string& name = run.run_name.function_name;
      if (auto rate = run.counters.find("rate"); rate != run.counters.end())
        rates[name] = std::max(rates[name], rate->second.value);
      if (auto fault = run.counters.find("faults"); fault != run.counters.end()) {
        auto [entry, fresh] = faults.try_emplace(name, fault->second.value);
        if (!fresh) entry->second = std::min(entry->second, fault->second.value);
      }
    }
  }
  std::map<std::string, double> rates;   // per second, the best
  std::map<std::string, double> faults;  // page faults per call, the fewest
  int count = 0;
  int errors = 0;

 private:
  bool show_;
};

// The model name, and the family and model numbers of the first core, which
// tell the core's generation where a virtual machine shows a generic name.
std::string cpu_model() {
  std::ifstream info("/proc/cpuinfo");
  std::string name, family, model;
  for (std::string line; std::getline(info, line) && (name.empty() || family.empty() || model.empty());) {
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, line.find_first_of("\t:")), value = line.substr(colon + 2);
    if (key == "model name") name = value;
    if (key == "cpu family") family = value;
    if (key == "model") model = value;
  }
  if (name.empty()) name = "unknown CPU";
  if (!family.empty()) name += " (family " + family + ", model " + model + ")";
  return name;
}

// A ratio to a reference measured in the same run, with the target it is
// held to where there is one.
struct Ratio {
  std::string label;
  double value;
  double target;  // 0: none
};

struct Row {
  std::string name;
  double value;
  std::string unit;
  std::vector<Ratio> ratios;
};

class Table {
 public:
  void add(Row row) { rows_.push_back(std::move(row)); }

  // Each figure with its ratios and the targets they are held to; the
  // names' column as wide as the longest name.
  void print() const {
    int width = 0;
    for (const Row& r : rows_) width = std::max(width, static_cast<int>(r.name.size()));
    for (const Row& r : rows_) {
      std::printf("%-*s %10.3f %-8s", width, r.name.c_str(), r.value, r.unit.c_str());
      for (std::size_t i = 0; i < r.ratios.size(); ++i) {
        const Ratio& ratio = r.ratios[i];
        std::printf("%s%.3f %s", i == 0 ? "  " : " | ", ratio.value, ratio.label.c_str());
        if (ratio.target > 0)
          std::printf(" (target %.2f%s)", ratio.target, ratio.value >= ratio.target ? "" : ", missed");
      }
      std::printf("\n");
    }
  }

  void write_json(std::ostream& out, const std::string& header) const {
    out << "{\n" << header << "  \"rows\": [\n";
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      const Row& r = rows_[i];
      out << "    {\"name\": \"" << r.name << "\", \"value\": " << r.value << ", \"unit\": \"" << r.unit
          << "\", \"ratios\": {";
      for (std::size_t j = 0; j < r.ratios.size(); ++j) {
        out << (j ? ", " : "") << "\"" << r.ratios[j].label << "\": {\"value\": " << r.ratios[j].value;
        if (r.ratios[j].target > 0) out << ", \"target\": " << r.ratios[j].target;
        out << "}";
      }
      out << "}}" << (i + 1 < rows_.size() ? "," : "") << "\n";
    }
    out << "  ]\n}\n";
  }

 private:
  std::vector<Row> rows_;
};

double found(const std::map<std::string, double>& rates, const std::string& name) {
  auto it = rates.find(name);
  return it == rates.end() ? 0.0 : it->second;
}

void add_ratio(Row& row, const std::string& label, double reference, double target = 0) {
  if (reference > 0 && row.value > 0) row.ratios.push_back({label, row.value / reference, target});
}

struct ProductTarget {
  const char* shape;
  double of_peak;
};

// What matmul through the host is held to, of the no-FMA peak.
const ProductTarget kProductTargets[] = {
    {"64", 0.75}, {"256", 0.88}, {"1024", 0.88}, {"2048", 0.85}, {"4096x64x4096", 0.75}};

struct PageTarget {
  const char* shape;
  double kernel_of_stream;  // the kernel into a warm result, of a streaming copy into one
  double host_of_warm;      // through the host, of a zeroing and a streaming copy into a warm result; 0: none
};

// What pageflip is held to: the kernel of every instruction set, and the
// calls through the host whose results are 128 MiB.
const PageTarget kPageTargets[] = {{"4096x4096", 0.6, 0.8},
                                   {"4095x4095", 0.6, 0.8},
                                   {"64x64x4096", 0.85, 0.8},
                                   {"1x16777216", 0.9, 0.8},
                                   {"2x3x1000000", 0.85, 0}};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s RESULTS_JSON [--smoke] [benchmark flags...]\n", argv[0]);
    return 2;
  }
  const std::string results_file = argv[1];
  argv[1] = argv[0];
  --argc;
  ++argv;
  const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
  if (smoke) {
    argv[1] = argv[0];
    --argc;
    ++argv;
  }
  // The reference library reads these when the dgemm plug-in first loads it:
  // one thread, and its best kernel for this CPU unless one is asked for.
  setenv("OPENBLAS_NUM_THREADS", "1", 1);
  setenv("OPENBLAS_CORETYPE", instruction_set_row(best_instruction_set()).reference_kernel, 0);
  benchmark::Initialize(&argc, argv);
  register_benchmarks(MEXHOST_PLUGIN_DIR, MEXHOST_BENCH_PLUGIN_DIR, smoke);
  // Colour only on a terminal: a log keeps plain text.
  CollectingReporter reporter(
      isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular : benchmark::ConsoleReporter::OO_Tabular,
      !smoke);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (reporter.errors > 0) {
    std::fprintf(stderr, "%d benchmark runs failed\n", reporter.errors);
    return 1;
  }
  const std::map<std::string, double>& figures = reporter.rates;
  auto rate = [&](const std::string& name) { return found(figures, name) / 1e9; };

  const std::string set = instruction_set_name(best_instruction_set());
  const double peak = rate("peak/no_fma/" + set), fma_peak = rate("peak/fma/" + set);
  const std::string blas = std::string("dgemm ") + std::getenv("OPENBLAS_CORETYPE");
  Table table;
  for (const auto& [name, value] : figures) {
    if (name.rfind("peak/", 0) != 0) continue;
    Row row{name, value / 1e9, "GFLOP/s", {}};
    if (name != "peak/no_fma/" + set) add_ratio(row, "of no-FMA peak " + set, peak);
    table.add(row);
  }
  // Level with the fused library kernel, less what the fused multiply-add
  // would give on a CPU where it is faster than a multiply and an add.
  const double blas_target = fma_peak > 0 ? 0.95 * std::min(1.0, peak / fma_peak) : 0.95;
  for (const ProductTarget& t : kProductTargets) {
    const std::string shape = t.shape;
    Row row{"matmul/host/" + shape, rate("matmul/host/" + shape), "GFLOP/s", {}};
    add_ratio(row, "of no-FMA peak", peak, t.of_peak);
    add_ratio(row, "of " + blas + " in a plug-in", rate("dgemm/host/" + shape), blas_target);
    add_ratio(row, "x reference loop", rate("matmul/reference/" + shape));
    add_ratio(row, "of the kernel alone", rate("matmul/kernel/" + set + "/" + shape));
    table.add(row);
    Row reference{"dgemm/host/" + shape, rate("dgemm/host/" + shape), "GFLOP/s", {}};
    add_ratio(reference, "of no-FMA peak", peak);
    add_ratio(reference, "of FMA peak", fma_peak);
    table.add(reference);
  }
  for (const auto& [name, value] : figures) {
    if (name.rfind("matmul/reference/", 0) != 0 && name.rfind("matmul/kernel/", 0) != 0) continue;
    Row row{name, value / 1e9, "GFLOP/s", {}};
    add_ratio(row, "of no-FMA peak", peak);
    table.add(row);
  }
  // Where the product's time goes, each set's parts beside its own peak.
  // (At 64 the kernel reads A and B in place: the packing row says what
  // packing them would cost.)
  for (InstructionSet part_set : available_instruction_sets()) {
    const std::string name = instruction_set_name(part_set);
    const double set_peak = rate("peak/no_fma/" + name);
    for (const char* shape : {"64", "256"}) {
      const std::string prefix = "matmul/parts/" + name + "/" + shape + "/";
      const double kernel = rate("matmul/kernel/" + name + "/" + shape), tiles = rate(prefix + "micro_kernel");
      Row packing{prefix + "packing", rate(prefix + "packing"), "GFLOP/s", {}};
      if (packing.value > 0 && kernel > 0)
        packing.ratios.push_back({"of the kernel's time, were it to pack", kernel / packing.value, 0});
      table.add(packing);
      Row micro{prefix + "micro_kernel", tiles, "GFLOP/s", {}};
      add_ratio(micro, "of no-FMA peak " + name, set_peak);
      add_ratio(micro, "x the whole kernel", kernel);
      table.add(micro);
      Row edge{prefix + "edge_tile", rate(prefix + "edge_tile"), "GFLOP/s", {}};
      add_ratio(edge, "of no-FMA peak " + name, set_peak);
      add_ratio(edge, "of the micro-kernel", tiles);
      table.add(edge);
    }
  }
  // Page faults per call after the first: the product's own (none, with any
  // heap limits), and through the host, where the result's pages count too.
  for (const auto& [name, count] : reporter.faults) table.add({name, count, "faults", {}});
  for (const PageTarget& t : kPageTargets) {
    const std::string shape = t.shape;
    const double warm = rate("copy/warm/" + shape), warm_zeroed = rate("copy/warm_zeroed/" + shape);
    for (InstructionSet kernel_set : available_instruction_sets()) {
      const std::string name = std::string("pageflip/kernel/") + instruction_set_name(kernel_set) + "/" + shape;
      Row row{name, rate(name), "GB/s", {}};
      add_ratio(row, "of warm streaming copy", warm, t.kernel_of_stream);
      table.add(row);
    }
    for (const char* way : {"host", "mexhost"}) {
      const std::string name = std::string("pageflip/") + way + "/" + shape;
      Row call{name, rate(name), "GB/s", {}};
      add_ratio(call, "of warm streaming copy", warm, t.kernel_of_stream);
      add_ratio(call, "of warm zeroing + streaming copy", warm_zeroed, t.host_of_warm);
      if (std::string(way) == "host") {
        add_ratio(call, "of streaming copy through the host", rate("copy/stream/" + shape));
        add_ratio(call, "of memcpy through the host", rate("copy/memcpy/" + shape));
      }
      table.add(call);
    }
    for (const char* kind : {"stream", "memcpy"}) {
      const std::string name = std::string("copy/") + kind + "/" + shape;
      Row copy{name, rate(name), "GB/s", {}};
      add_ratio(copy, "of warm zeroing + streaming copy", warm_zeroed);
      table.add(copy);
    }
    Row zeroed{"copy/warm_zeroed/" + shape, warm_zeroed, "GB/s", {}};
    add_ratio(zeroed, "of warm streaming copy", warm);
    table.add(zeroed);
    table.add({"copy/warm/" + shape, warm, "GB/s", {}});
  }
  // Where the transpose's time goes: its reads alone and its writes alone,
  // beside the streaming copy, and its work in the cache.
  for (InstructionSet part_set : available_instruction_sets()) {
    const std::string name = instruction_set_name(part_set);
    for (const PageTarget& t : kPageTargets) {
      const std::string shape = t.shape, prefix = "pageflip/parts/" + name + "/" + shape + "/";
      const double warm = rate("copy/warm/" + shape), kernel = rate("pageflip/kernel/" + name + "/" + shape);
      for (const char* phase : {"read_only", "write_only"}) {
        Row row{prefix + phase, rate(prefix + phase), "GB/s", {}};
        if (row.value == 0) continue;
        add_ratio(row, "of warm streaming copy", warm);
        add_ratio(row, "x the whole kernel", kernel);
        table.add(row);
      }
    }
    Row in_cache{"pageflip/parts/" + name + "/in_cache", rate("pageflip/parts/" + name + "/in_cache"), "GB/s", {}};
    add_ratio(in_cache, "of warm streaming copy 4096x4096", rate("copy/warm/4096x4096"));
    table.add(in_cache);
  }
  // The streaming threshold: each result size streamed and kept in the
  // cache, and what transpose_stream_bytes chooses there.
  for (const auto& [name, value] : figures) {
    if (name.rfind("pageflip/threshold/", 0) != 0 || name.find("/cached") == std::string::npos) continue;
    const std::string base = name.substr(0, name.size() - std::string("/cached").size());
    const std::size_t mib = std::stoul(name.substr(std::string("pageflip/threshold/").size()));
    const bool chosen = (mib << 20) >= transpose_stream_bytes();
    Row row{base + (chosen ? " (streamed)" : " (cached)"), value / 1e9, "GB/s cached", {}};
    if (value > 0) row.ratios.push_back({"streamed of cached", rate(base + "/streamed") / row.value, 0});
    table.add(row);
  }
  for (const auto& [mode, target] : {std::pair<const char*, double>{"non_strict", 1.0}, {"strict", 5.0}}) {
    const double calls = found(figures, std::string("call/") + mode);
    Row row{std::string("call/") + mode, calls > 0 ? 1e6 / calls : 0.0, "us/call", {}};
    add_ratio(row, "of the target", target);
    table.add(row);
  }
  for (const char* mode : {"non_strict", "strict"}) {
    const std::string name = std::string("call/") + mode + "/1MiB_argument";
    const double calls = found(figures, name);
    Row row{name, calls > 0 ? 1e6 / calls : 0.0, "us/call", {}};
    const double idle = found(figures, std::string("call/") + mode);
    add_ratio(row, "of the 1x1 argument's", idle > 0 ? 1e6 / idle : 0.0);
    table.add(row);
  }
  // The fenced strict mode beside the strict one.
  for (const char* shape : {"", "/1MiB_argument", "/4_element_result"}) {
    const std::string name = std::string("call/fenced") + shape;
    const double calls = found(figures, name);
    Row row{name, calls > 0 ? 1e6 / calls : 0.0, "us/call", {}};
    const double strict = found(figures, std::string("call/strict") + shape);
    add_ratio(row, "of the strict call's", strict > 0 ? 1e6 / strict : 0.0);
    table.add(row);
  }
  for (const char* mode : {"non_strict", "strict"}) {
    const std::string name = std::string("call/") + mode + "/4_element_result";
    const double calls = found(figures, name);
    Row row{name, calls > 0 ? 1e6 / calls : 0.0, "us/call", {}};
    const double idle = found(figures, std::string("call/") + mode);
    add_ratio(row, "of the idle call's", idle > 0 ? 1e6 / idle : 0.0);
    table.add(row);
  }
  // Writes into x of a million elements as fast as into x of a thousand:
  // each write in bounds changes x in place, never copies it.
  const double plain = found(figures, "lang/plain_assignment") / 1e6;
  for (const char* form : {"indexed_write", "indexed_write_reading_x"}) {
    const std::string small = std::string("lang/") + form + "/1000";
    const std::string large = std::string("lang/") + form + "/1000000";
    Row row{large, found(figures, large) / 1e6, "M/s", {}};
    add_ratio(row, "of the 1000-element array's", found(figures, small) / 1e6, 0.8);
    add_ratio(row, "of t = k", plain);
    table.add(row);
    Row reference{small, found(figures, small) / 1e6, "M/s", {}};
    add_ratio(reference, "of t = k", plain);
    table.add(reference);
  }
  table.add({"lang/plain_assignment", plain, "M/s", {}});

  const int core = sched_getcpu();
  // A smoke run's figures mean nothing: its table goes to the file only.
  if (smoke) {
    std::printf("%d benchmark runs, every benchmark once, all ran; their figures mean nothing\n", reporter.count);
  } else {
    const std::optional<InstructionSet> limit = instruction_set_limit();
    std::printf("\n%s, widest unit %s%s%s, on core %d\n", cpu_model().c_str(), set.c_str(), limit ? " (capped by " : "",
                limit ? std::string(kInstructionSetLimitVariable).append(")").c_str() : "", core);
    table.print();
  }
  std::ofstream out(results_file);
  table.write_json(out, "  \"cpu\": \"" + cpu_model() + "\",\n  \"instruction_set\": \"" + set + "\",\n  \"core\": " +
                            std::to_string(core) + ",\n  \"smoke\": " + (smoke ? "true" : "false") + ",\n");
  std::printf("\nwritten to %s\n", results_file.c_str());
  return out ? 0 : 1;
}
