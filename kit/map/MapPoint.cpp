/*
 * Converts between coordinates and spherical Web Mercator metres in closed form; only the forward
 * direction clamps latitude, so the logarithm stays finite.
 */
#include "kit/map/MapPoint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit {

namespace {

constexpr double kEarthRadius = 6378137.0;  // metres, the sphere of the projection
constexpr double kMaxLatitude = 85.0511287798066;
constexpr double kDegrees = 180.0 / std::numbers::pi;

}  // namespace

MapPoint mapPointForCoordinate(Coordinate2D c) {
    // In radians; at the clamped limit y comes out equal to the x of longitude 180, which makes
    // the projected world square.
    double latitude = std::clamp(c.latitude, -kMaxLatitude, kMaxLatitude) / kDegrees;
    return {kEarthRadius * c.longitude / kDegrees,
            kEarthRadius * std::log(std::tan(std::numbers::pi / 4 + latitude / 2))};
}

Coordinate2D coordinateForMapPoint(MapPoint p) {
    return {(2 * std::atan(std::exp(p.y / kEarthRadius)) - std::numbers::pi / 2) * kDegrees,
            p.x / kEarthRadius * kDegrees};
}

}  // namespace kit
