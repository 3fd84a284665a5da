#pragma once
// Installs the cities with real-time service and the city lookup from a position.

#include "sim/Routes.h"

namespace sim {

void installCityOperations(Routes& routes);

}  // namespace sim
