// Plug-ins built with a sanitizer (mexhost-build -fsanitize=address or
// =undefined) name its runtime as a needed library. AddressSanitizer's must
// come first in the process (before the C library), so the host starts with
// it preloaded, or says in one line how to; UndefinedBehaviorSanitizer's
// loads with the plug-in, and a report of it ends only the call it came in
// (plugin_bindings.h sees the report; process_state.h holds it for the call).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mexhost {

// The needed libraries of a 64-bit ELF file (DT_NEEDED), in order; empty
// when it is not one or cannot be read.
std::vector<std::string> needed_libraries(const std::filesystem::path& file);

// The sanitizer runtimes among names (libasan.so.8) that must be loaded
// before the C library and are not loaded now.
std::vector<std::string> runtimes_to_preload(const std::vector<std::string>& names);

// Why the plug-in cannot load, and the one command that runs it: empty
// when it needs no runtime it lacks.
std::string sanitizer_refusal(const std::string& plugin, const std::filesystem::path& file);

// Those runtimes, for every plug-in in the folders (NAME.mexa64), once each.
std::vector<std::string> runtimes_needed_in(const std::vector<std::filesystem::path>& folders);

// Once a plug-in that needs one is loaded: a sanitizer that ends the process
// after its report says last which plug-in's call it stopped.
void name_the_plugin_when_a_sanitizer_ends_the_process();

}  // namespace mexhost
