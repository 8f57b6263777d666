// What a session keeps between statements: its variables and the state of
// its random numbers.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>

#include "value.h"

namespace mexhost::lang {

struct Workspace {
  static constexpr std::uint64_t kDefaultSeed = 0;

  std::map<std::string, Value> variables;
  std::mt19937_64 random{kDefaultSeed};
};

}  // namespace mexhost::lang
