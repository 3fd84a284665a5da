#include "sim/LineOperations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "sim/Fleet.h"

namespace sim {

namespace {

using kit::Value;

// Dividing the rounded integer gives the double nearest to the short decimal.
double rounded(double value, double perUnit) { return std::round(value * perUnit) / perUnit; }

// Ids the city does not have (0 included) for anything that is not a whole number in range.
int idParam(const Call& call, std::string_view key) {
    double v = call.number(key).value_or(0);
    return v >= 0 && v <= INT32_MAX && v == std::floor(v) ? int(v) : 0;
}

Value stationValue(const Line& line, const Station& s, size_t seq) {
    auto degrees = [&](double v) { return line.microDegrees ? Value(std::llround(v * 1e6)) : Value(rounded(v, 1e6)); };
    return Value::dictionary({{"id", s.id},
                              {"name", s.name},
                              {"seq", seq},
                              {"lat", degrees(s.position.lat)},
                              {"lng", degrees(s.position.lng)}});
}

Value stationsValue(const Line& line, const Direction& d) {
    Value stations = Value::array();
    for (size_t i = 0; i < d.stations.size(); ++i) stations.append(stationValue(line, d.stations[i], i));
    return stations;
}

Value directionValue(const Line& line, const Direction& d) {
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

// The station nearest to the rider, or the middle of the line when the rider's
// position is not known.
size_t waitingStation(const Direction& d, const Call& call) {
    auto lat = call.number("lat"), lng = call.number("lng");
    if (!lat || !lng) return d.stations.size() / 2;
    GeoPoint rider{*lat, *lng};
    size_t best = 0;
    for (size_t i = 1; i < d.stations.size(); ++i)
        if (distanceMetres(rider, d.stations[i].position) < distanceMetres(rider, d.stations[best].position)) best = i;
    return best;
}

// The reply of getnearcarinfov4 and v3 for one line: the asked direction's buses
// and waiting station always, the line's static part only for an outdated copy.
Reply lineReply(const Call& call, World& world, const Line& line, const Direction& d) {
    size_t waiting = waitingStation(d, call);
    Value data = Value::dictionary({{"line", d.id},
                                    {"cars", carsValue(line, d, waiting, world.now())},
                                    {"station", stationValue(line, d.stations[waiting], waiting)}});
    int64_t version = world.version("line");
    if (call.isCurrent(version)) return envelope(data, 0);
    data.set("lineinfo", Value::dictionary(
                             {{"name", line.name}, {"isopen", line.open ? 1 : 0}, {"original_name", line.originalName}}));
    Value dirs = Value::array();
    for (const auto& each : line.directions) {
        Value dir = directionValue(line, each);
        dir.set("stations", stationsValue(line, each));
        dirs.append(dir);
    }
    data.set("dir", dirs);
    return envelope(data, version);
}

Reply byId(const Call& call, World& world) {
    auto found = world.city().direction(idParam(call, "sublineid"));
    if (!found) return envelopeFailure(kNoSuchLine);
    return lineReply(call, world, *found.line, *found.direction);
}

// An exact name gives that line; otherwise the lines whose names contain the text
// come back as a list to choose from. A single line is answered in the direction
// that passes nearest to the rider.
Reply byName(const Call& call, World& world) {
    auto lines = world.city().search(call.param("citycode"), call.param("line_name"));
    if (lines.empty()) return envelopeFailure(kNoSuchLine);
    if (lines.size() > 1) {
        Value list = Value::array();
        for (const Line* line : lines)
            for (const auto& d : line->directions) list.append(directionValue(*line, d));
        return envelope(Value::dictionary({{"lines", list}}), world.version("line"));
    }
    const Line& line = *lines.front();
    const Direction* chosen = &line.directions.front();
    auto lat = call.number("lat"), lng = call.number("lng");
    if (lat && lng) {
        double best = INFINITY;
        for (const auto& d : line.directions)
            for (const auto& s : d.stations)
                if (double metres = distanceMetres({*lat, *lng}, s.position); metres < best) {
                    best = metres;
                    chosen = &d;
                }
    }
    return lineReply(call, world, line, *chosen);
}

Reply allLines(const Call& call, World& world) {
    int64_t version = world.version("lines");
    if (call.isCurrent(version)) return envelope(Value::array(), 0);
    Value lines = Value::array();
    for (const Line* line : world.city().linesOf(call.param("citycode")))
        for (const auto& d : line->directions) lines.append(directionValue(*line, d));
    return envelope(lines, version);
}

Reply track(const Call& call, World& world) {
    auto found = world.city().direction(idParam(call, "sublineID"));
    if (!found) return envelopeFailure(kNoSuchLine);
    int64_t version = world.version("track");
    if (call.isCurrent(version)) return envelope(Value::array(), 0);
    Value points = Value::array();
    for (GeoPoint p : found.direction->track)
        points.append(Value::dictionary({{"lat", rounded(p.lat, 1e6)}, {"lng", rounded(p.lng, 1e6)}}));
    return envelope(points, version);
}

// The board's refresh. Its "lastmodi" is the version of a line read from the
// local database, "0" for a line that came from the file cache, which keeps no
// version in its models; only a known, outdated version brings the line's static
// part, otherwise the buses alone come back as an array.
Reply boardRefresh(const Call& call, World& world) {
    auto found = world.city().direction(idParam(call, "sublineID"));
    if (!found) return envelopeFailure(kNoSuchLine);
    const Line& line = *found.line;
    const Direction& d = *found.direction;
    int waiting = d.stationIndex(idParam(call, "stationId"));
    if (waiting < 0) return envelopeFailure(kNoSuchStation);
    int64_t version = world.version("line");
    Value cars = carsValue(line, d, size_t(waiting), world.now());
    double sent = call.number("lastmodi").value_or(0);
    if (sent <= 0 || sent == double(version)) return envelope(cars, version);
    Value basic = directionValue(line, d);
    basic.set("station", stationValue(line, d.stations[size_t(waiting)], size_t(waiting)));
    return envelope(Value::dictionary({{"basic", basic}, {"stations", stationsValue(line, d)}, {"cars", cars}}),
                    version);
}

}  // namespace

void installLineOperations(Routes& routes) {
    routes.addOperation(Routes::kBusOperations, "get_all_lines", allLines);
    routes.addOperation(Routes::kBusOperations, "getnearcarinfov4", byId);
    routes.addOperation(Routes::kBusOperations, "getnearcarinfov3", byName);
    routes.addOperation(Routes::kBusOperations, "get_track", track);
    routes.addOperation(Routes::kBusOperations, "getnearcarinfo", boardRefresh);
}

}  // namespace sim
