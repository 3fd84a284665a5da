/*
 * Builds the JSON values the bus API sends for stations, positions, line directions and buses, and
 * reads the request parameters its operations share. carsValue asks Fleet for the buses on a
 * direction at a given time, orders them around the rider's waiting station and derives each bus's
 * distance and wait. waitingStation picks that station from the rider's position and falls back to
 * the middle of the line.
 */
#include "sim/BusValues.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sim/Fleet.h"

namespace sim {

using kit::Value;

// For example, rounded(22.5432149, 1e6): 22543214.9 rounds to 22543215, and dividing by 1e6 gives
// 22.543215.
double rounded(double value, double perUnit) { return std::round(value * perUnit) / perUnit; }

int idParam(const Call& call, std::string_view key) {
    double v = call.number(key).value_or(0);
    // A missing value counts as 0 through value_or; "7" gives 7, while "-3", "12.5" and anything
    // above INT32_MAX give 0.
    return v >= 0 && v <= INT32_MAX && v == std::floor(v) ? int(v) : 0;
}

std::optional<GeoPoint> positionParam(const Call& call) {
    auto lat = call.number("lat"), lng = call.number("lng");
    // Both coordinates are needed, and exactly 0,0 is treated as no position.
    if (!lat || !lng || (*lat == 0 && *lng == 0)) return std::nullopt;
    return riderPosition({*lat, *lng});
}

Value stationValue(const Line& line, const Station& s, size_t seq) {
    // Micro-degree lines send integers, so 22.543215 becomes 22543215; the others send degrees
    // rounded to six decimals.
    auto degrees = [&](double v) { return line.microDegrees ? Value(std::llround(v * 1e6)) : Value(rounded(v, 1e6)); };
    return Value::dictionary({{"id", s.id},
                              {"name", s.name},
                              {"seq", seq},
                              {"lat", degrees(s.position.lat)},
                              {"lng", degrees(s.position.lng)}});
}

Value stationsValue(const Line& line, const Direction& d) {
    Value stations = Value::array();
    // seq is the station's index within this direction, starting at 0.
    for (size_t i = 0; i < d.stations.size(); ++i) stations.append(stationValue(line, d.stations[i], i));
    return stations;
}

Value pointValue(GeoPoint p) { return Value::dictionary({{"lat", rounded(p.lat, 1e6)}, {"lng", rounded(p.lng, 1e6)}}); }

Value directionValue(const Line& line, const Direction& d) {
    // Without an opposite direction, "sublineid2" is 0 and "end_station2" is empty.
    const Direction* back = line.opposite(d);
    return Value::dictionary({{"id", d.id},
                              {"sublineid", d.id},
                              {"sublineid2", back ? back->id : 0},
                              {"end_station2", back ? back->stations.back().name : ""},
                              {"name", line.name},
                              {"line_name", line.name},
                              {"original_name", line.originalName},
                              {"start_station", d.stations.front().name},
                              {"end_station", d.stations.back().name},
                              {"price", line.price},
                              {"service_time", line.serviceTime},
                              {"isopen", line.open ? 1 : 0},
                              {"direction", d.direction}});
}

// Buses still to come first, the nearest leading, then those that have passed
// the waiting station, the most recent first: the board lists the first one as
// "the nearest bus".
Value carsValue(const Line& line, const Direction& d, size_t waiting, double now) {
    std::vector<Bus> buses = Fleet::busesOn(line, d, now);
    int w = int(waiting);
    // Buses that have not passed the waiting station come before those that have. Among the
    // former, the larger offset (nearest the station from behind) comes first; among the latter,
    // the smaller offset (the one that passed most recently) does. stable_sort keeps Fleet's order
    // for equal offsets.
    std::stable_sort(buses.begin(), buses.end(), [&](const Bus& a, const Bus& b) {
        bool aPassed = Fleet::hasPassed(a, w), bPassed = Fleet::hasPassed(b, w);
        if (aPassed != bPassed) return bPassed;
        return aPassed ? a.offset < b.offset : a.offset > b.offset;
    });
    Value cars = Value::array();
    for (const Bus& bus : buses) {
        bool passed = Fleet::hasPassed(bus, w);
        cars.append(Value::dictionary(
            {{"carid", bus.carId},
             {"name", bus.number},
             {"stationid", d.stations[size_t(bus.stationIndex)].id},
             {"stationstate", bus.atStation ? 1 : 2},
             {"lat", rounded(bus.position.lat, 1e6)},
             {"lng", rounded(bus.position.lng, 1e6)},
             {"speed", rounded(bus.speed * 3.6, 10)},
             {"distance", passed ? 0.0 : std::round(d.stationOffsets[waiting] - bus.offset)},
             {"waittime", std::round(Fleet::secondsTo(line, d, bus, w))},
             {"gpstime", int64_t(std::floor(now)) - bus.carId % 5}}));
    }
    return cars;
}

size_t waitingStation(const Direction& d, const Call& call) {
    auto rider = positionParam(call);
    // For example, nine stations and no position give index 4.
    if (!rider) return d.stations.size() / 2;
    size_t best = 0;
    // Strict < keeps the earliest of equally near stations.
    for (size_t i = 1; i < d.stations.size(); ++i)
        if (distanceMetres(*rider, d.stations[i].position) < distanceMetres(*rider, d.stations[best].position)) best = i;
    return best;
}

}  // namespace sim
