#pragma once
// Installs the station operations of the bus API: station names matching typed text,
// the stations near a position, the line directions through a station with their next
// buses, and the direct line directions from one station to another.

#include "sim/Routes.h"

namespace sim {

void installStationOperations(Routes& routes);

}  // namespace sim
