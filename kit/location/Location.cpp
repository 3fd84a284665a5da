/*
 * Parses coordinate text and builds Location fixes; the distance uses the haversine formula on a
 * sphere of the WGS-84 equatorial radius.
 */
#include "kit/location/Location.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <numbers>

namespace kit {

namespace {

constexpr double kEarthRadius = 6378137.0;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

std::optional<Coordinate2D> parseCoordinate(std::string_view text) {
    // strtod needs a NUL-terminated string, which a string_view need not be.
    const std::string copy(text);
    const char* start = copy.c_str();
    char* end = nullptr;
    const double latitude = std::strtod(start, &end);
    // Text that does not start with a number, such as "abc", fails.
    if (end == start) return std::nullopt;
    const char* p = end;
    while (*p == ' ') ++p;
    // At most one comma is skipped, so "1,,2" fails, while "1 2" and "1, 2" both parse because
    // strtod skips leading spaces itself.
    if (*p == ',') ++p;
    char* last = nullptr;
    const double longitude = std::strtod(p, &last);
    if (last == p) return std::nullopt;
    while (*last == ' ') ++last;
    // Trailing text fails, as does "91,0"; the negated <= tests also reject NaN, which strtod
    // accepts from "nan".
    if (*last || !(std::fabs(latitude) <= 90) || !(std::fabs(longitude) <= 180)) return std::nullopt;
    return Coordinate2D{latitude, longitude};
}

Location::Location(double latitude, double longitude)
    : Location({latitude, longitude}, 0, 0, -1, -1, -1, Clock::currentTime()) {}

Location::Location(Coordinate2D coordinate, double altitude, double horizontalAccuracy,
                   double verticalAccuracy, double course, double speed, TimeInterval timestamp)
    : coordinate_(coordinate),
      altitude_(altitude),
      horizontalAccuracy_(horizontalAccuracy),
      verticalAccuracy_(verticalAccuracy),
      course_(course),
      speed_(speed),
      timestamp_(timestamp) {}

double Location::distanceFromLocation(const Location& other) const {
    // Haversine: stays accurate for the few metres between successive fixes.
    const double lat1 = radians(coordinate_.latitude);
    const double lat2 = radians(other.coordinate_.latitude);
    const double dLat = lat2 - lat1;
    const double dLon = radians(other.coordinate_.longitude - coordinate_.longitude);
    const double h =
        std::pow(std::sin(dLat / 2), 2) + std::cos(lat1) * std::cos(lat2) * std::pow(std::sin(dLon / 2), 2);
    // min keeps rounding from pushing h just above 1, where asin would give NaN for nearly
    // antipodal points.
    return 2 * kEarthRadius * std::asin(std::sqrt(std::min(1.0, h)));
}

}  // namespace kit
