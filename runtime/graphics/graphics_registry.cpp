#include "graphics_registry.h"

#include "graphics_host_functions.h"
#include "mex_host.h"

namespace mexhost::graphics {

namespace {

// Graphics as a new process has it: no figures, its host functions in the
// services' table.
void reset_graphics() {
  figure_registry() = {};
  for (const HostFunctionEntry& entry : host_functions()) register_host_function(entry);
}

// Graphics joins the host when libmex.so loads.
const bool joined = (add_state_reset(reset_graphics), true);

}  // namespace

FigureRegistry& figure_registry() {
  static FigureRegistry registry;
  return registry;
}

}  // namespace mexhost::graphics
