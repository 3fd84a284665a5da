#pragma once
// A part of the map: its centre and how many degrees it spans north to south and
// west to east, in the coordinate system of the map that shows it.

#include "kit/location/Location.h"

namespace kit {

struct CoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
    bool operator==(const CoordinateSpan&) const = default;
};

struct CoordinateRegion {
    Coordinate2D center;
    CoordinateSpan span;
    bool operator==(const CoordinateRegion&) const = default;
};

}  // namespace kit
