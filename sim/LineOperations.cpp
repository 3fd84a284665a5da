#include "sim/LineOperations.h"

#include <cmath>
#include <cstdint>

#include "sim/BusValues.h"

namespace sim {

namespace {

using kit::Value;

// The reply of getnearcarinfov4 and v3 for one line: the asked direction's buses
// and waiting station always, the line's static part only for an outdated copy.
Reply lineReply(const Call& call, World& world, const Line& line, const Direction& d) {
    size_t waiting = waitingStation(d, call);
    Value data = Value::dictionary({{"line", d.id},
                                    {"cars", carsValue(line, d, waiting, world.now())},
                                    {"station", stationValue(line, d.stations[waiting], waiting)}});
    int64_t version = world.lineVersion(line);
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
    if (auto rider = positionParam(call)) {
        double best = INFINITY;
        for (const auto& d : line.directions)
            for (const auto& s : d.stations)
                if (double metres = distanceMetres(*rider, s.position); metres < best) {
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
    for (GeoPoint p : found.direction->track) points.append(pointValue(p));
    return envelope(points, version);
}

// The board's refresh. Its "lastmodi" is the version of a line read from the
// local database, "0" for a line that came from the file cache, which keeps no
// version in its models; only a known version that the line's data have changed
// since brings the line's static part, otherwise the buses alone come back as an
// array. The line's models made from that part carry no version again, so the
// next refreshes get the array.
Reply boardRefresh(const Call& call, World& world) {
    auto found = world.city().direction(idParam(call, "sublineID"));
    if (!found) return envelopeFailure(kNoSuchLine);
    const Line& line = *found.line;
    const Direction& d = *found.direction;
    int waiting = d.stationIndex(idParam(call, "stationId"));
    if (waiting < 0) return envelopeFailure(kNoSuchStation);
    int64_t version = world.lineVersion(line);
    Value cars = carsValue(line, d, size_t(waiting), world.now());
    double sent = call.number("lastmodi").value_or(0);
    if (sent <= 0 || sent == double(version)) return envelope(cars, version);
    Value basic = directionValue(line, d);
    basic.set("station", stationValue(line, d.stations[size_t(waiting)], size_t(waiting)));
    return envelope(Value::dictionary({{"basic", basic}, {"stations", stationsValue(line, d)}, {"cars", cars}}),
                    version);
}

// One direction for a rider at a position, as the station-to-station results open
// it: its track, stations and opposite direction, its buses, and the waiting
// station nearest to the position.
Reply lineInfo(const Call& call, World& world) {
    auto found = world.city().direction(idParam(call, "sublineID"));
    if (!found) return envelopeFailure(kNoSuchLine);
    const Line& line = *found.line;
    const Direction& d = *found.direction;
    size_t waiting = waitingStation(d, call);
    Value path = Value::array();
    for (GeoPoint p : d.track) path.append(pointValue(p));
    Value subline = directionValue(line, d);
    subline.set("path", path);
    subline.set("station", stationsValue(line, d));
    return envelope(Value::dictionary({{"subline", subline},
                                       {"car", carsValue(line, d, waiting, world.now())},
                                       {"station", stationValue(line, d.stations[waiting], waiting)}}));
}

}  // namespace

void installLineOperations(Routes& routes) {
    routes.addOperation(Routes::kBusOperations, "get_all_lines", allLines);
    routes.addOperation(Routes::kBusOperations, "getnearcarinfov4", byId);
    routes.addOperation(Routes::kBusOperations, "getnearcarinfov3", byName);
    routes.addOperation(Routes::kBusOperations, "get_track", track);
    routes.addOperation(Routes::kBusOperations, "getnearcarinfo", boardRefresh);
    routes.addOperation(Routes::kBusOperations, "getlineinfo", lineInfo);
}

}  // namespace sim
