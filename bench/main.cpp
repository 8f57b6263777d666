// ./run bench: runs every benchmark in this process, the reference library's
// dgemm in processes of its own, then prints one table of figures with their
// ratios to the references measured beside them and writes it as JSON.
//
// Usage: mexhost_bench RESULTS_JSON [benchmark flags...]
#include <benchmark/benchmark.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "benchmarks.h"
#include "cpu_features.h"

extern char** environ;

namespace {

// Keeps each benchmark's best rate per second over its repetitions, beside
// Google Benchmark's own console output: on a shared machine the best run is
// the one least disturbed by others.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto rate = run.counters.find("rate");
      if (rate == run.counters.end() || run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      double& best = rates[run.run_name.function_name];
      best = std::max(best, rate->second.value);
    }
  }
  std::map<std::string, double> rates;
};

struct BlasRun {
  std::string core;
  std::map<std::string, double> flops;       // per second, by shape
  std::map<std::string, double> difference;  // largest from the exact product
};

// Runs the dgemm program with the environment given on top of ours, one
// thread, and reads what it prints.
BlasRun run_blas(const std::string& program, const std::vector<std::string>& settings) {
  std::vector<std::string> environment{"OPENBLAS_NUM_THREADS=1"};
  for (const std::string& s : settings) environment.push_back(s);
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("OPENBLAS_", 0) != 0) environment.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  int pipe_ends[2];
  BlasRun result;
  if (pipe(pipe_ends) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  std::string path = program;
  char* argv[] = {path.data(), nullptr};
  pid_t child = -1;
  const int failed = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) output.append(buffer, std::size_t(got));
  close(pipe_ends[0]);
  if (failed == 0) waitpid(child, nullptr, 0);

  std::istringstream lines(output);
  std::string word;
  while (lines >> word) {
    if (word == "core") {
      lines >> result.core;
      continue;
    }
    double gflops = 0, difference = 0;
    lines >> gflops >> difference;
    result.flops[word] = gflops * 1e9;
    result.difference[word] = difference;
  }
  return result;
}

// The reference library's own name for the best kernel of this CPU.
const char* best_blas_core() {
  switch (best_instruction_set()) {
    case InstructionSet::avx512:
      return "SkylakeX";
    case InstructionSet::avx2:
      return "Haswell";
    case InstructionSet::sse2:
      break;
  }
  return "Prescott";
}

std::string cpu_model() {
  std::ifstream info("/proc/cpuinfo");
  for (std::string line; std::getline(info, line);)
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  return "unknown CPU";
}

struct Row {
  std::string name;
  double value;
  std::string unit;
  std::vector<std::pair<std::string, double>> ratios;
  std::string note;
};

class Table {
 public:
  void add(Row row) { rows_.push_back(std::move(row)); }

  void print() const {
    for (const Row& r : rows_) {
      std::printf("%-28s %10.3f %-8s", r.name.c_str(), r.value, r.unit.c_str());
      for (std::size_t i = 0; i < r.ratios.size(); ++i)
        std::printf("%s%.3f %s", i == 0 ? "  " : " | ", r.ratios[i].second, r.ratios[i].first.c_str());
      if (!r.note.empty()) std::printf("  (%s)", r.note.c_str());
      std::printf("\n");
    }
  }

  void write_json(std::ostream& out, const std::string& header) const {
    out << "{\n" << header << "  \"rows\": [\n";
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      const Row& r = rows_[i];
      out << "    {\"name\": \"" << r.name << "\", \"value\": " << r.value << ", \"unit\": \"" << r.unit
          << "\", \"ratios\": {";
      for (std::size_t j = 0; j < r.ratios.size(); ++j)
        out << (j ? ", " : "") << "\"" << r.ratios[j].first << "\": " << r.ratios[j].second;
      out << "}, \"note\": \"" << r.note << "\"}" << (i + 1 < rows_.size() ? "," : "") << "\n";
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

void add_ratio(Row& row, const std::string& label, double reference) {
  if (reference > 0 && row.value > 0) row.ratios.emplace_back(label, row.value / reference);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s RESULTS_JSON [benchmark flags...]\n", argv[0]);
    return 2;
  }
  const std::string results_file = argv[1];
  argv[1] = argv[0];
  --argc;
  ++argv;
  benchmark::Initialize(&argc, argv);
  register_benchmarks(MEXHOST_PLUGIN_DIR, MEXHOST_BENCH_PLUGIN_DIR);
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::map<std::string, double>& rates = reporter.rates;

  // dgemm is the reference of matmul only: a run filtered to other
  // benchmarks leaves it out.
  bool measured_matmul = false;
  for (const auto& [name, rate] : rates) measured_matmul = measured_matmul || name.rfind("matmul/host/", 0) == 0;
  BlasRun blas_default, blas_best;
  if (measured_matmul) {
    blas_default = run_blas(MEXHOST_BLAS_RUNNER, {});
    blas_best = run_blas(MEXHOST_BLAS_RUNNER, {"OPENBLAS_CORETYPE=" + std::string(best_blas_core())});
  }

  const std::string set = instruction_set_name(best_instruction_set());
  const double peak = found(rates, "peak/no_fma/" + set);
  Table table;
  for (const auto& [name, rate] : rates) {
    if (name.rfind("peak/", 0) != 0) continue;
    Row row{name, rate / 1e9, "GFLOP/s", {}, {}};
    if (name != "peak/no_fma/" + set) add_ratio(row, "of no-FMA peak " + set, peak / 1e9);
    table.add(row);
  }
  for (const char* shape : {"64", "256", "1024", "2048", "4096x64x4096"}) {
    Row row{std::string("matmul/host/") + shape,
            found(rates, std::string("matmul/host/") + shape) / 1e9,
            "GFLOP/s",
            {},
            {}};
    add_ratio(row, "of no-FMA peak", peak / 1e9);
    add_ratio(row, "x reference loop", found(rates, std::string("matmul/reference/") + shape) / 1e9);
    add_ratio(row, "of dgemm " + blas_default.core, found(blas_default.flops, shape) / 1e9);
    add_ratio(row, "of dgemm " + blas_best.core, found(blas_best.flops, shape) / 1e9);
    add_ratio(row, "of the kernel alone", found(rates, "matmul/kernel/" + set + "/" + shape) / 1e9);
    table.add(row);
  }
  for (const auto& [name, rate] : rates) {
    if (name.rfind("matmul/reference/", 0) != 0 && name.rfind("matmul/kernel/", 0) != 0) continue;
    Row row{name, rate / 1e9, "GFLOP/s", {}, {}};
    add_ratio(row, "of no-FMA peak", peak / 1e9);
    table.add(row);
  }
  for (const BlasRun* run : {&blas_default, &blas_best})
    for (const auto& [shape, flops] : run->flops) {
      Row row{"dgemm/" + run->core + "/" + shape, flops / 1e9, "GFLOP/s", {}, {}};
      add_ratio(row, "of no-FMA peak", peak / 1e9);
      std::ostringstream note;
      note << "largest difference from the exact product " << run->difference.at(shape);
      row.note = note.str();
      table.add(row);
    }
  for (const char* shape : {"4096x4096", "4095x4095", "64x64x4096", "1x16777216", "2x3x1000000"}) {
    Row row{std::string("pageflip/host/") + shape,
            found(rates, std::string("pageflip/host/") + shape) / 1e9,
            "GB/s",
            {},
            {}};
    add_ratio(row, "of warm memcpy", found(rates, std::string("memcpy/warm/") + shape) / 1e9);
    add_ratio(row, "of fresh memcpy", found(rates, std::string("memcpy/fresh/") + shape) / 1e9);
    table.add(row);
    Row alone{std::string("pageflip/kernel/") + shape,
              found(rates, std::string("pageflip/kernel/") + shape) / 1e9,
              "GB/s",
              {},
              {}};
    add_ratio(alone, "of warm memcpy", found(rates, std::string("memcpy/warm/") + shape) / 1e9);
    table.add(alone);
    for (const char* kind : {"warm", "fresh"}) {
      const std::string name = std::string("memcpy/") + kind + "/" + shape;
      table.add({name, found(rates, name) / 1e9, "GB/s", {}, {}});
    }
  }
  for (const auto& [mode, target] : {std::pair<const char*, double>{"non_strict", 1.0}, {"strict", 5.0}}) {
    const double calls = found(rates, std::string("call/") + mode);
    Row row{std::string("call/") + mode, calls > 0 ? 1e6 / calls : 0.0, "us/call", {}, {}};
    add_ratio(row, "of the target", target);
    table.add(row);
  }

  const int core = sched_getcpu();
  std::printf("\n%s, widest unit %s, on core %d\n", cpu_model().c_str(), set.c_str(), core);
  table.print();
  std::ofstream out(results_file);
  table.write_json(out, "  \"cpu\": \"" + cpu_model() + "\",\n  \"instruction_set\": \"" + set +
                            "\",\n  \"core\": " + std::to_string(core) + ",\n");
  std::printf("\nwritten to %s\n", results_file.c_str());
  return out ? 0 : 1;
}
