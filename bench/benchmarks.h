// The benchmarks of one run: the core's peak, matmul, pageflip and the bare
// call, each through our host where a user would call it, with the
// references they are compared with, made and called the same way.
#pragma once

#include <string>

// Registers every benchmark; plug-ins are loaded from plugin_dir, the
// benchmarks' own from bench_plugin_dir. A smoke run registers each
// benchmark for one iteration, to show that all of them still run.
void register_benchmarks(const std::string& plugin_dir, const std::string& bench_plugin_dir, bool smoke);
