#pragma once
// Installs the map service's public-transport route search:
//   GET /transit/search?city=深圳&policy=3&origin_name=...&origin=LAT,LNG
//                      &destination_name=...&destination=LAT,LNG
// An endpoint is its position when one is given (not 0,0), else the place of that
// name: exactly one place's name, or a part of exactly one. The journeys leave at
// the simulator's clock. The reply is described in TransitReply.h.

#include "sim/Routes.h"

namespace sim {

void installTransitOperations(Routes& routes);

}  // namespace sim
