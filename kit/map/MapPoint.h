#pragma once
// The map kit's planar "map points": Web Mercator (EPSG:3857) metres, x to the east
// and y to the north of where the equator meets the prime meridian. Route geometry
// comes in these units. Latitudes beyond the projection's limit (about 85.05
// degrees) are taken at the limit.

#include "kit/location/Location.h"

namespace kit {

struct MapPoint {
    double x = 0;
    double y = 0;
    bool operator==(const MapPoint&) const = default;
};

MapPoint mapPointForCoordinate(Coordinate2D coordinate);
Coordinate2D coordinateForMapPoint(MapPoint point);

}  // namespace kit
