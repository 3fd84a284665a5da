/*
 * Turns the route-search reply's JSON into plans or place candidates, refusing the whole reply as
 * soon as one value is not of the expected form. Small readers, each giving nothing on a bad
 * value, build up from numbers, texts and positions to point runs, stops, walks, rides and plans.
 * read() parses the body, checks the status and picks from it what the result must hold. A failure
 * anywhere below comes back as a null or an empty optional that each caller passes up, ending in
 * unreadable(), so a partly read result never reaches the caller.
 */
#include "kit/map/TransitReplyReader.h"

#include <climits>
#include <cmath>
#include <optional>
#include <string>

#include "kit/foundation/Value.h"
#include "kit/map/TransitSearchError.h"

namespace kit {

namespace {

// Each reader gives nothing for a value that is not of the documented form; one such
// value anywhere makes the whole reply unreadable.

std::optional<int> integer(const Value* v) {
    // Both numeric types count, so 12.0 reads as 12; a text such as "12" does not.
    if (!v || (v->type() != Value::Type::Int && v->type() != Value::Type::Double)) return std::nullopt;
    double d = v->asDouble();
    // The range check comes before lround, which has no usable int for an infinite, NaN or
    // out-of-range double; lround then rounds half away from zero, so 2.5 gives 3 and -2.5 gives
    // -3.
    if (!std::isfinite(d) || d < INT_MIN || d > INT_MAX) return std::nullopt;
    return int(std::lround(d));
}

std::optional<std::string> text(const Value* v) {
    if (!v || !v->isString()) return std::nullopt;
    return v->asString();
}

// Absent is empty; present, it must be a text.
std::optional<std::string> optionalText(const Value* v) { return v ? text(v) : std::string(); }

std::optional<Coordinate2D> coordinate(const Value* v) {
    // Exactly two entries, latitude first: [22.54, 114.05] is read, while [22.54] or [22.54,
    // 114.05, 0] is not.
    if (!v || !v->isArray() || v->size() != 2) return std::nullopt;
    const Value &lat = (*v)[0], &lng = (*v)[1];
    for (const Value* n : {&lat, &lng})
        if (n->type() != Value::Type::Int && n->type() != Value::Type::Double) return std::nullopt;
    Coordinate2D c{lat.asDouble(), lng.asDouble()};
    // Written as negated comparisons so that a NaN, for which every comparison is false, is
    // refused too; [91, 0] or [0, 181] also fail here.
    if (!(std::abs(c.latitude) <= 90) || !(std::abs(c.longitude) <= 180)) return std::nullopt;
    return c;
}

std::optional<std::vector<MapPoint>> pointRun(const Value* v) {
    if (!v || !v->isArray()) return std::nullopt;
    std::vector<MapPoint> run;
    run.reserve(v->size());
    // One bad point refuses the whole run; an empty array gives an empty run, which is accepted.
    for (const Value& p : v->asArray()) {
        auto c = coordinate(&p);
        if (!c) return std::nullopt;
        run.push_back(mapPointForCoordinate(*c));
    }
    return run;
}

std::optional<TransitStop> stop(const Value* v) {
    if (!v || !v->isDictionary()) return std::nullopt;
    auto name = text(v->find("name"));
    auto position = coordinate(v->find("location"));
    if (!name || !position) return std::nullopt;
    return TransitStop{*name, *position};
}

std::shared_ptr<TransitWalk> walk(const Value& v) {
    if (!v.isDictionary() || !v["paths"].isArray()) return nullptr;
    auto distance = integer(v.find("distance"));
    // An absent duration reads as 0 seconds, still a value, so the check below passes; present, it
    // must be a number like any other field.
    auto duration = v.find("duration") ? integer(v.find("duration")) : 0;
    auto tip = optionalText(v.find("instruction"));
    auto start = coordinate(v.find("start"));
    auto end = coordinate(v.find("end"));
    if (!distance || !duration || !tip || !start || !end) return nullptr;
    std::vector<std::vector<MapPoint>> runs;
    // Each entry of "paths" becomes one run; an empty "paths" array gives a walk with no runs.
    for (const Value& r : v["paths"].asArray()) {
        auto run = pointRun(&r);
        if (!run) return nullptr;
        runs.push_back(std::move(*run));
    }
    auto w = make<TransitWalk>();
    w->setDistance(*distance);
    w->setDuration(*duration);
    w->setTip(std::move(*tip));
    w->setStartPoint(*start);
    w->setEndPoint(*end);
    w->setPointRuns(std::move(runs));
    return w;
}

std::shared_ptr<TransitRide> ride(const Value& v) {
    if (!v.isDictionary()) return nullptr;
    auto title = text(v.find("title"));
    auto line = optionalText(v.find("line"));
    // Any integer is taken as the kind; nothing here limits it to bus or rail.
    auto kind = integer(v.find("kind"));
    auto stops = integer(v.find("stops"));
    auto distance = integer(v.find("distance"));
    auto duration = v.find("duration") ? integer(v.find("duration")) : 0;
    auto tip = optionalText(v.find("instruction"));
    auto on = stop(v.find("on"));
    auto off = stop(v.find("off"));
    auto points = pointRun(v.find("path"));
    // Only the line name and the instruction may be absent (read as empty text), and the duration
    // (read as 0).
    if (!title || !line || !kind || !stops || !distance || !duration || !tip || !on || !off || !points) return nullptr;
    auto r = make<TransitRide>();
    r->setTitle(std::move(*title));
    r->setLineName(std::move(*line));
    r->setKind(*kind);
    r->setStopCount(*stops);
    r->setDistance(*distance);
    r->setDuration(*duration);
    r->setTip(std::move(*tip));
    r->setBoarding(std::move(*on));
    r->setAlighting(std::move(*off));
    r->setPoints(std::move(*points));
    return r;
}

// Whole minutes, split into days, hours and minutes.
std::optional<TransitDuration> duration(int seconds) {
    if (seconds < 0) return std::nullopt;
    // Rounds to the nearest minute before splitting: 5430 s is 90.5 min, rounded to 91, giving 0
    // days, 1 hour, 31 minutes; 90000 s is 1500 min, giving 1 day, 1 hour, 0 minutes.
    int minutes = int(std::lround(seconds / 60.0));
    return TransitDuration{minutes / 1440, minutes % 1440 / 60, minutes % 60};
}

std::shared_ptr<TransitPlan> plan(const Value& v) {
    if (!v.isDictionary() || !v["walks"].isArray() || !v["rides"].isArray()) return nullptr;
    auto distance = integer(v.find("distance"));
    auto start = coordinate(v.find("start"));
    auto end = coordinate(v.find("end"));
    if (!distance || !start || !end) return nullptr;
    std::optional<TransitDuration> took;
    // An absent duration leaves the plan's duration empty, but one that is present and not a
    // non-negative integer refuses the plan.
    if (const Value* seconds = v.find("duration")) {
        auto s = integer(seconds);
        took = s ? duration(*s) : std::nullopt;
        if (!took) return nullptr;
    }
    std::vector<std::shared_ptr<TransitWalk>> walks;
    for (const Value& w : v["walks"].asArray()) {
        // Pushed before the check, so a null walk is seen at the back; one bad walk or ride
        // refuses the plan.
        walks.push_back(walk(w));
        if (!walks.back()) return nullptr;
    }
    std::vector<std::shared_ptr<TransitRide>> rides;
    for (const Value& r : v["rides"].asArray()) {
        rides.push_back(ride(r));
        if (!rides.back()) return nullptr;
    }
    auto p = make<TransitPlan>();
    p->setDistance(*distance);
    p->setDuration(took);
    p->setStartPoint(*start);
    p->setEndPoint(*end);
    p->setWalks(std::move(walks));
    p->setRides(std::move(rides));
    return p;
}

std::optional<TransitResult::Candidates> candidates(const Value* v) {
    if (!v || !v->isArray()) return std::nullopt;
    TransitResult::Candidates list;
    for (const Value& c : v->asArray()) {
        // A missing list, a non-array, or any entry that is not a dictionary with a name and a
        // position refuses the list; an absent city reads as empty.
        if (!c.isDictionary()) return std::nullopt;
        auto name = text(c.find("name"));
        auto city = optionalText(c.find("city"));
        auto position = coordinate(c.find("location"));
        if (!name || !city || !position) return std::nullopt;
        auto candidate = make<PlaceCandidate>();
        candidate->setName(std::move(*name));
        candidate->setCity(std::move(*city));
        candidate->setPosition(*position);
        list.push_back(std::move(candidate));
    }
    return list;
}

// A fresh empty result, so the reply's result is never null even when nothing could be read.
TransitReply unreadable() { return {TransitSearchError::kBadReply, make<TransitResult>()}; }

}  // namespace

TransitReply TransitReplyReader::read(std::string_view body) {
    auto reply = Value::parseJSON(body);
    if (!reply || !reply->isDictionary()) return unreadable();
    auto status = integer(reply->find("status"));
    // The status must also be stored as an integer: 0.0 passes integer() but is refused here.
    if (!status || (*reply)["status"].type() != Value::Type::Int) return unreadable();
    const Value& result = (*reply)["result"];
    auto found = make<TransitResult>();
    // Only 0 and 4 require content; for any other status, 100 included, the result stays empty and
    // the code is passed on as it came.
    if (*status == TransitSearchError::kNone) {
        if (!result["plans"].isArray()) return unreadable();
        std::vector<std::shared_ptr<TransitPlan>> plans;
        for (const Value& p : result["plans"].asArray()) {
            plans.push_back(plan(p));
            if (!plans.back()) return unreadable();
        }
        found->setPlans(std::move(plans));
    } else if (*status == TransitSearchError::kAmbiguousPlace) {
        auto start = candidates(result.find("origin"));
        auto end = candidates(result.find("destination"));
        // Both lists must be present as arrays, though either may be empty.
        if (!start || !end) return unreadable();
        found->setStartCandidates(std::move(*start));
        found->setEndCandidates(std::move(*end));
    }
    return {*status, found};
}

}  // namespace kit
