// The benchmarks of one run: the core's peak, matmul, pageflip and the bare
// call, each through our host where a user would call it, with the
// references they are compared with.
#pragma once

#include <string>

// Registers every benchmark; plug-ins are loaded from plugin_dir, the idle
// plug-in from bench_plugin_dir.
void register_benchmarks(const std::string& plugin_dir, const std::string& bench_plugin_dir);
