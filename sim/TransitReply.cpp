/*
 * Turns planner results and place candidates into the route search's JSON reply. transitPlanValue
 * goes through a plan's walks and rides in step. It names each walk's target after the boarding
 * station of the ride that follows it, or 终点 for the last walk, and sums all distances before
 * rounding. Rides and walks are built from the Direction they point to: its station offsets give
 * distances and its track gives the drawn path. transitReply wraps these values in the status,
 * message and result envelope.
 */
#include "sim/TransitReply.h"

#include <cmath>
#include <utility>

namespace sim {

namespace {

using kit::Value;

// Rounds each coordinate to six decimals, so 22.5431239 becomes 22.543124.
Value point(GeoPoint p) {
    return Value::array({std::round(p.lat * 1e6) / 1e6, std::round(p.lng * 1e6) / 1e6});
}

// Rounds halves away from zero, so 2.5 seconds reports as 3.
int64_t whole(double v) { return std::llround(v); }

// North-south first, then east-west, as the walking distance counts it; a run for
// each street that is walked at all.
Value walkPaths(const PlannedWalk& w) {
    Value runs = Value::array();
    // The corner keeps the start's longitude and takes the end's latitude. From (22.5, 114.0) to
    // (22.6, 114.1) this gives two runs through (22.6, 114.0). With equal latitudes the first run
    // is skipped and only the east-west run remains.
    GeoPoint corner{w.to.lat, w.from.lng};
    if (corner.lat != w.from.lat) runs.append(Value::array({point(w.from), point(corner)}));
    if (corner.lng != w.to.lng) runs.append(Value::array({point(corner), point(w.to)}));
    return runs;
}

Value walkValue(const PlannedWalk& w, const std::string& toName) {
    int64_t metres = whole(w.metres);
    // A walk that rounds to zero metres gets an empty instruction.
    std::string instruction = metres > 0 ? "步行" + std::to_string(metres) + "米到达" + toName : "";
    return Value::dictionary({{"distance", metres},
                              {"duration", whole(w.seconds)},
                              {"instruction", instruction},
                              {"start", point(w.from)},
                              {"end", point(w.to)},
                              {"paths", walkPaths(w)}});
}

Value ridePath(const PlannedRide& r) {
    const Direction& d = *r.direction;
    // Keeps the track points whose offsets lie between the boarding and alighting stations'
    // offsets, both ends included.
    double from = d.stationOffsets[size_t(r.board)], to = d.stationOffsets[size_t(r.alight)];
    Value path = Value::array();
    for (size_t i = 0; i < d.track.size(); ++i)
        if (d.trackOffsets[i] >= from && d.trackOffsets[i] <= to) path.append(point(d.track[i]));
    return path;
}

Value transitStationValue(const Station& s) {
    return Value::dictionary({{"name", s.name}, {"location", point(s.position)}});
}

Value rideValue(const PlannedRide& r) {
    const Direction& d = *r.direction;
    const Station& on = d.stations[size_t(r.board)];
    const Station& off = d.stations[size_t(r.alight)];
    std::string title = r.line->name + "(" + d.stations.front().name + "-" + d.stations.back().name + ")";
    // Boarding at station index 2 and alighting at index 5 counts 3 stops.
    int stops = r.alight - r.board;
    return Value::dictionary(
        {{"title", title},
         {"line", r.line->name},
         {"kind", r.line->rail ? 1 : 0},
         {"stops", stops},
         {"distance", whole(d.stationOffsets[size_t(r.alight)] - d.stationOffsets[size_t(r.board)])},
         {"duration", whole(r.arrival - r.departure)},
         {"instruction", "乘坐" + title + ",经过" + std::to_string(stops) + "站,到达" + off.name},
         {"on", transitStationValue(on)},
         {"off", transitStationValue(off)},
         {"path", ridePath(r)}});
}

}  // namespace

Value transitPlanValue(const Plan& plan) {
    Value walks = Value::array(), rides = Value::array();
    double distance = 0;
    for (size_t i = 0; i < plan.walks.size(); ++i) {
        // Walk i leads to ride i's boarding station; the walk whose index equals the ride count is
        // the final one.
        bool last = i == plan.rides.size();
        const std::string& toName = last ? "终点" : plan.rides[i].direction->stations[size_t(plan.rides[i].board)].name;
        walks.append(walkValue(plan.walks[i], toName));
        distance += plan.walks[i].metres;
    }
    for (const auto& r : plan.rides) {
        rides.append(rideValue(r));
        distance += r.direction->stationOffsets[size_t(r.alight)] - r.direction->stationOffsets[size_t(r.board)];
    }
    // Only the total is rounded, so walks of 120.4 and 80.4 metres sum to 201 while their own
    // distances show 120 and 80.
    return Value::dictionary({{"distance", whole(distance)},
                              {"duration", whole(plan.arrival - plan.leave)},
                              {"start", point(plan.start)},
                              {"end", point(plan.end)},
                              {"walks", walks},
                              {"rides", rides}});
}

Value transitCandidatesValue(const std::vector<const Place*>& places, const std::string& cityName) {
    Value list = Value::array();
    for (const Place* p : places)
        list.append(Value::dictionary({{"name", p->name}, {"city", cityName}, {"location", point(p->position)}}));
    return list;
}

Reply transitReply(int status, Value plans, Value origin, Value destination) {
    static const std::pair<int, const char*> kMessages[] = {{transit::kPlans, "ok"},
                                                           {transit::kBadRequest, "bad request"},
                                                           {transit::kAmbiguous, "ambiguous place"},
                                                           {transit::kNotFound, "no result"}};
    std::string message;
    // A status missing from the table leaves the message empty.
    for (const auto& [code, text] : kMessages)
        if (code == status) message = text;
    return json(Value::dictionary(
        {{"status", status},
         {"message", message},
         {"result", Value::dictionary({{"plans", std::move(plans)},
                                       {"origin", std::move(origin)},
                                       {"destination", std::move(destination)}})}}));
}

}  // namespace sim
