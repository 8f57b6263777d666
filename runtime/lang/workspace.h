// What a session keeps between statements: its variables, the state of its
// random numbers, and the loader of its plug-ins (for clear).
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>

#include "loader.h"
#include "value.h"

namespace mexhost::lang {

struct Workspace {
  static constexpr std::uint64_t kDefaultSeed = 0;

  std::map<std::string, Value> variables;
  std::map<std::string, Value> globals;  // the global workspace, which plug-ins reach by name
  std::mt19937_64 random{kDefaultSeed};
  Loader* plugins = nullptr;
};

}  // namespace mexhost::lang
