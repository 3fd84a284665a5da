#pragma once
// Conversions between the coordinate systems in use in China: the device's WGS-84,
// GCJ-02 of the system map framework and BD-09 of the map service, by the widely
// published formulas. Positions outside China get no GCJ-02 shift.

#include "kit/location/Location.h"

namespace kit {

// Whether GCJ-02 shifts the position: the box the published formulas use for China.
bool insideChina(Coordinate2D c);
Coordinate2D wgs84ToGcj02(Coordinate2D wgs84);
Coordinate2D gcj02ToBd09(Coordinate2D gcj02);
// The published inverse of gcj02ToBd09, good to a few centimetres.
Coordinate2D bd09ToGcj02(Coordinate2D bd09);

}  // namespace kit
