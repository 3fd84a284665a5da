#include "sim/StationOperations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "sim/BusValues.h"
#include "sim/Fleet.h"

namespace sim {

namespace {

using kit::Value;

// The wait the API sends for a bus that has not left its first station yet.
constexpr int64_t kNotDeparted = 99999;
constexpr double kNearbyMetres = 1000;
constexpr size_t kNearbyStops = 20;

// A line direction calling at a station, by the station's index on it.
struct Stop {
    const Line* line;
    const Direction* direction;
    size_t index;
    const Station& station() const { return direction->stations[index]; }
};

void forEachStop(const std::vector<const Line*>& lines, const std::function<void(const Stop&)>& visit) {
    for (const Line* line : lines)
        for (const auto& d : line->directions)
            for (size_t i = 0; i < d.stations.size(); ++i) visit({line, &d, i});
}

// The index of the station of that name on the direction; a route never passes a
// place twice, so there is at most one.
int indexNamed(const Direction& d, const std::string& name) {
    for (size_t i = 0; i < d.stations.size(); ++i)
        if (d.stations[i].name == name) return int(i);
    return -1;
}

int64_t waitTime(const Stop& stop, double now) {
    auto seconds = Fleet::nextArrival(*stop.line, *stop.direction, int(stop.index), now);
    return seconds ? std::llround(*seconds) : kNotDeparted;
}

// Where a bus leaving the station heads, as the stop's sign says it.
const char* heading(const Stop& stop) {
    GeoPoint here = stop.station().position;
    GeoPoint next = stop.direction->stations[stop.index + 1].position;
    double north = next.lat - here.lat;
    double east = (next.lng - here.lng) * std::cos(here.lat * 3.14159265358979323846 / 180);
    if (std::abs(north) >= std::abs(east)) return north >= 0 ? "北行" : "南行";
    return east >= 0 ? "东行" : "西行";
}

std::string withoutSpaces(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

// Station names containing the typed text, each once: those that begin with it
// first, then the others, each group in code point order. The application sends the
// text without its spaces, as it would for Chinese names, which have none; names with
// spaces (those of a timetabled city) are compared without theirs.
Reply matchedStations(const Call& call, World& world) {
    const std::string typed = withoutSpaces(call.param("stationname"));
    std::set<std::string> starting, containing;
    auto match = [&](const std::string& name) {
        const std::string compared = name.find(' ') == std::string::npos ? name : withoutSpaces(name);
        if (compared.starts_with(typed)) starting.insert(name);
        else if (compared.find(typed) != std::string::npos) containing.insert(name);
    };
    if (!typed.empty()) {
        forEachStop(world.city().linesOf(call.param("citycode")), [&](const Stop& stop) { match(stop.station().name); });
        // A timetabled city's stops that no direction passes are found as well.
        for (const Station& s : world.city().stopsOf(call.param("citycode"))) match(s.name);
    }
    Value names = Value::array();
    for (const auto* group : {&starting, &containing})
        for (const std::string& name : *group) names.append(Value::dictionary({{"station_name", name}}));
    return envelope(names);
}

// The stops near a position, nearest first. The lines calling at a place share its
// stop on each side of the street, so a name comes once per side.
Reply stationsNear(const Call& call, World& world) {
    auto rider = positionParam(call);
    if (!rider) return envelopeFailure(kBadParameters, "缺少位置");
    struct Near {
        double metres;
        const Station* station;
    };
    std::map<std::tuple<std::string, double, double>, Near> stops;
    std::vector<const Line*> lines;
    for (const Line& line : world.city().lines()) lines.push_back(&line);
    forEachStop(lines, [&](const Stop& stop) {
        const Station& s = stop.station();
        double metres = distanceMetres(*rider, s.position);
        if (metres > kNearbyMetres) return;
        auto [it, inserted] = stops.try_emplace({s.name, s.position.lat, s.position.lng}, Near{metres, &s});
        if (!inserted && s.id < it->second.station->id) it->second.station = &s;
    });
    for (const CityInfo& info : world.city().cities()) {
        for (const Station& s : world.city().stopsOf(info.code)) {
            double metres = distanceMetres(*rider, s.position);
            if (metres <= kNearbyMetres) stops.try_emplace({s.name, s.position.lat, s.position.lng}, Near{metres, &s});
        }
    }
    std::vector<Near> nearest;
    for (const auto& [key, near] : stops) nearest.push_back(near);
    std::sort(nearest.begin(), nearest.end(), [](const Near& a, const Near& b) {
        return a.metres != b.metres ? a.metres < b.metres : a.station->id < b.station->id;
    });
    if (nearest.size() > kNearbyStops) nearest.resize(kNearbyStops);
    Value list = Value::array();
    for (const Near& near : nearest) {
        Value entry = pointValue(near.station->position);
        entry.set("id", near.station->id);
        entry.set("name", near.station->name);
        list.append(entry);
    }
    return envelope(list);
}

// The line directions a rider can board at a station of that name: every direction
// calling there except where it ends, with the wait for its next bus there.
Reply linesThroughStation(const Call& call, World& world) {
    const std::string name = call.param("station_name");
    const double now = world.now();
    Value list = Value::array();
    forEachStop(world.city().linesOf(call.param("citycode")), [&](const Stop& stop) {
        if (stop.station().name != name || stop.index + 1 == stop.direction->stations.size()) return;
        Value entry = directionValue(*stop.line, *stop.direction);
        entry.set("wait_time", waitTime(stop, now));
        entry.set("station", pointValue(stop.station().position));
        entry.set("dir", heading(stop));
        list.append(entry);
    });
    return envelope(list);
}

// The line directions that call at the first station and later at the second. The
// operator's data leave the real-time flag unset on renamed lines and have no map
// position for the stops of lines kept in micro-degrees, so those entries come
// without "isopen" or without "station".
Reply directLines(const Call& call, World& world) {
    const std::string begin = call.param("begin_station"), end = call.param("end_station");
    const double now = world.now();
    Value list = Value::array();
    for (const Line* line : world.city().linesOf(call.param("citycode"))) {
        for (const auto& d : line->directions) {
            int from = indexNamed(d, begin), to = indexNamed(d, end);
            if (from < 0 || to <= from) continue;
            Stop boarding{line, &d, size_t(from)};
            double ride = Fleet::secondsToStation(*line, d, size_t(to)) - Fleet::secondsToStation(*line, d, size_t(from));
            Value entry = directionValue(*line, d);
            entry.set("wait_time", waitTime(boarding, now));
            entry.set("stations", to - from);
            entry.set("cost_time", std::max<int64_t>(1, std::llround(ride / 60)));
            if (!line->originalName.empty()) entry.remove("isopen");
            if (!line->microDegrees) entry.set("station", pointValue(boarding.station().position));
            list.append(entry);
        }
    }
    return envelope(list);
}

}  // namespace

void installStationOperations(Routes& routes) {
    routes.addOperation(Routes::kBusOperations, "getmatchedstations", matchedStations);
    routes.addOperation(Routes::kBusOperations, "get_station_refpos", stationsNear);
    routes.addOperation(Routes::kBusOperations, "get_line_by_station", linesThroughStation);
    routes.addOperation(Routes::kBusOperations, "get_line_by_stations", directLines);
}

}  // namespace sim
