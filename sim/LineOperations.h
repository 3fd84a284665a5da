#pragma once
// Installs the line operations of the bus API: all lines of a city, a line with its buses
// by direction id or by name, a direction's track, the board's refresh, and one
// direction with its buses for a position.

#include "sim/Routes.h"

namespace sim {

void installLineOperations(Routes& routes);

}  // namespace sim
