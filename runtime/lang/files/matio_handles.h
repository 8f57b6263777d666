// matio's variables and files held by the host, freed and closed when they go.
#pragma once

#include <matio.h>

#include <memory>

namespace mexhost::lang {

struct VarFree {
  void operator()(matvar_t* v) const { Mat_VarFree(v); }
};
using VarPtr = std::unique_ptr<matvar_t, VarFree>;

struct FileClose {
  void operator()(mat_t* m) const { Mat_Close(m); }
};
using FilePtr = std::unique_ptr<mat_t, FileClose>;

}  // namespace mexhost::lang
