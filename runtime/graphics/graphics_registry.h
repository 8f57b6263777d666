// The open figures: the graphics part of the host's state (host_state.h).
#pragma once

#include <map>

#include "graphics_objects.h"

namespace mexhost::graphics {

struct FigureRegistry {
  std::map<int, Figure> figures;
  int current = 0;  // number of the current figure; 0 when none is open
  double next_serial = 1;
};

FigureRegistry& figure_registry();  // the host state's

}  // namespace mexhost::graphics
