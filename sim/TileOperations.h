#pragma once
// Installs the map service's tile server: GET /tiles/{z}/{x}/{y}.png (256 pixels) and
// /tiles/{z}/{x}/{y}@2x.png (512 pixels for the phone's double-density screen), with
// cache headers. Tiles are drawn once and kept.

#include "sim/City.h"
#include "sim/Routes.h"

namespace sim {

void installTileOperations(Routes& routes, const City& city);

}  // namespace sim
