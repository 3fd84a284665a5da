#pragma once
// The JSON forms in which the bus API's operations send lines, stations and buses,
// and the request parameters they share, so that every operation describes the
// city the same way.

#include <cstddef>
#include <optional>
#include <string_view>

#include "kit/foundation/Value.h"
#include "sim/Call.h"
#include "sim/City.h"

namespace sim {

// Dividing the rounded integer gives the double nearest to the short decimal.
double rounded(double value, double perUnit);
// Ids the city does not have (0 included) for anything that is not a whole number in range.
int idParam(const Call& call, std::string_view key);
// The position in "lat" and "lng" (as riderPosition reads it); none when either is
// missing, and for 0,0, which the application sends when it knows no position.
std::optional<GeoPoint> positionParam(const Call& call);

// A station of the line at that index, in micro-degrees for the lines kept that way.
kit::Value stationValue(const Line& line, const Station& s, size_t seq);
kit::Value stationsValue(const Line& line, const Direction& d);
// A position in degrees: {"lat", "lng"}.
kit::Value pointValue(GeoPoint p);
// The keys of a line direction the application's line model reads.
kit::Value directionValue(const Line& line, const Direction& d);
// The buses on the direction, for a rider waiting at the station at that index.
kit::Value carsValue(const Line& line, const Direction& d, size_t waiting, double now);
// The station of the direction nearest to the rider's position, or the middle of
// the line when the position is not known.
size_t waitingStation(const Direction& d, const Call& call);

}  // namespace sim
