/*
 * Drives the simulated bus service through the SimFixture helpers and checks both the shape of
 * each reply and its values against the simulated world. call returns the whole envelope (success,
 * tm, errcode, msg, data), data returns only its "data" part, operation returns the raw reply, and
 * get, control and clientFor reach other hosts and control paths. Tests build requests from the
 * fixture's lines, directions and stations, then move the clock or bump data versions through sim
 * and clock. Steps inside a test depend on the state left by earlier steps, so their order
 * matters.
 */
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "SimFixture.h"
#include "kit/foundation/Bundle.h"
#include "sim/Fleet.h"
#include "support/TransitTesting.h"

using namespace simtest;
using kit::Value;

namespace {

using testing_support::kShenzhen;

// Fields of one line direction, as both the line list and the line detail give it; sublineid2 and
// end_station2 describe the opposite direction, which is 0 and an empty string for a one-way line.
void expectLineDirection(const Value& d) {
    expectShape(d, {{"id", JsonKind::Integer},
                    {"sublineid2", JsonKind::Integer},
                    {"end_station2", JsonKind::Text},
                    {"name", JsonKind::Text},
                    {"original_name", JsonKind::Text},
                    {"start_station", JsonKind::Text},
                    {"end_station", JsonKind::Text},
                    {"price", JsonKind::Text},
                    {"service_time", JsonKind::Text},
                    {"isopen", JsonKind::Integer},
                    {"direction", JsonKind::Integer}});
}

// seq is the station's index in its direction: station 5 of a direction must come back with seq 5.
void expectStation(const Value& s) {
    expectShape(s, {{"id", JsonKind::Integer}, {"name", JsonKind::Text}, {"seq", JsonKind::Integer}, {"lat", JsonKind::Number},
                    {"lng", JsonKind::Number}});
}

// stationstate is 1 while the bus stands at stationid and 2 once it has left it; in both cases
// waittime and distance are 0, as the bus-following test checks.
void expectCar(const Value& c) {
    expectShape(c, {{"carid", JsonKind::Integer},
                    {"name", JsonKind::Text},
                    {"stationid", JsonKind::Integer},
                    {"stationstate", JsonKind::Integer},
                    {"lat", JsonKind::Number},
                    {"lng", JsonKind::Number},
                    {"speed", JsonKind::Number},
                    {"distance", JsonKind::Number},
                    {"waittime", JsonKind::Number},
                    {"gpstime", JsonKind::Integer}});
}

}  // namespace

class Operations : public SimFixture {
protected:
    // Looks a line up by city code and name, with kShenzhen as the default city, so line("1") and
    // line("1", "860201") are different lines.
    const sim::Line& line(const char* name, const char* code = kShenzhen) { return *sim.city().line(code, name); }
};

// With lastmodi 0 the reply must carry a positive version and exactly these three codes; a set is
// used, so the order of the cities does not matter.
TEST_F(Operations, RealtimeCitiesWithTheirVersion) {
    Value reply = call("get_realtime_city", {{"lastmodi", "0"}});
    int64_t tm = reply["tm"].asInt64();
    EXPECT_GT(tm, 0);
    std::set<std::string> codes;
    for (const Value& c : reply["data"].asArray()) {
        expectShape(c, {{"name", JsonKind::Text}, {"code", JsonKind::Text}});
        codes.insert(c["code"].asString());
    }
    EXPECT_EQ(codes, (std::set<std::string>{"860515", "862307", "860201"}));
}

// Every versioned data set: the stored version gets tm 0 and no static data; any
// other (none, an old one after a data update) gets the data and the new version.
TEST_F(Operations, AVersionThatIsCurrentGetsNoStaticData) {
    // dataset is the key whose version sim.world() reports for the method's tm.
    struct Case {
        const char* method;
        const char* dataset;
        Params params;
        const char* staticKey;  // in "data"; empty: "data" is the list itself
    };
    const Case cases[] = {
        {"get_realtime_city", "cities", {}, ""},
        {"get_all_lines", "lines", {{"citycode", kShenzhen}}, ""},
        {"get_track", "track", {{"sublineID", "1001"}}, ""},
        {"getnearcarinfov4", "line", {{"sublineid", "1001"}}, "dir"},
        {"getnearcarinfov3", "line", {{"citycode", kShenzhen}, {"line_name", "1"}}, "dir"},
    };
    // With a key, static data means that member is present in "data"; with an empty key, it means
    // a non-empty "data" list, so get_track at the current version must return an empty list.
    auto hasStaticData = [](const Value& reply, const char* key) {
        return *key ? reply["data"].find(key) != nullptr : reply["data"].size() > 0;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        // Each request copies the case's parameters before adding lastmodi, so every call in the
        // case starts from the same base.
        auto with = [&](int64_t lastmodi) {
            Params p = c.params;
            p.emplace_back("lastmodi", text(lastmodi));
            return call(c.method, p);
        };
        // Traced with a stored version of 5: asking with 0 gives tm 5 and the data; asking with 5
        // gives tm 0 and none; bumping gives 6; asking again with 5 gives tm 6 and the data.
        Value first = with(0);
        int64_t tm = first["tm"].asInt64();
        EXPECT_EQ(tm, sim.world().version(c.dataset));
        EXPECT_TRUE(hasStaticData(first, c.staticKey));

        Value current = with(tm);
        EXPECT_TRUE(current["success"].asBool());
        EXPECT_EQ(current["tm"].asInt64(), 0);
        EXPECT_FALSE(hasStaticData(current, c.staticKey));

        // The bump must come after the "current" check, or asking with tm would already count as
        // outdated.
        EXPECT_EQ(sim.bumpVersion(c.dataset), tm + 1);
        Value updated = with(tm);
        EXPECT_EQ(updated["tm"].asInt64(), tm + 1);
        EXPECT_TRUE(hasStaticData(updated, c.staticKey));
    }
}

TEST_F(Operations, AllLinesOfTheAskedCity) {
    Value lines = data("get_all_lines", {{"citycode", kShenzhen}, {"lastmodi", "0"}});
    size_t directions = 0;
    // There is one entry per direction, not per line, so the expected count is the sum of every
    // line's directions.
    for (const auto* l : sim.city().linesOf(kShenzhen)) directions += l->directions.size();
    ASSERT_EQ(lines.size(), directions);
    for (const Value& d : lines.asArray()) expectLineDirection(d);
    // The two directions of a line are adjacent, and the first one's sublineid2 names the second
    // one's id.
    EXPECT_EQ(lines[0]["sublineid2"].asInt64(), lines[1]["id"].asInt64());

    Value beijing = data("get_all_lines", {{"citycode", "860201"}, {"lastmodi", "0"}});
    EXPECT_EQ(beijing[0]["id"].asInt64(), line("1", "860201").directions[0].id);
    // An unknown city code gives an empty list inside a successful reply, not a failure.
    EXPECT_EQ(data("get_all_lines", {{"citycode", "999999"}, {"lastmodi", "0"}}).size(), 0u);
}

TEST_F(Operations, LineByIdCarriesBothDirectionsItsBusesAndTheStationNearTheRider) {
    const sim::Line& l = line("1");
    const sim::Direction& back = l.directions[1];
    const sim::Station& near = back.stations[5];
    // The rider's position is exactly that of station 5 of the way back, written with
    // std::to_string's six decimals, so that station must be the nearest.
    Value d = data("getnearcarinfov4", {{"sublineid", text(back.id)},
                                        {"lastmodi", "0"},
                                        {"lat", std::to_string(near.position.lat)},
                                        {"lng", std::to_string(near.position.lng)}});
    EXPECT_EQ(d["line"].asInt64(), back.id);
    expectStation(d["station"]);
    EXPECT_EQ(d["station"]["id"].asInt64(), near.id);
    EXPECT_EQ(d["station"]["seq"].asInt64(), 5);
    expectShape(d["lineinfo"], {{"name", JsonKind::Text}, {"isopen", JsonKind::Integer}, {"original_name", JsonKind::Text}});
    EXPECT_EQ(d["lineinfo"]["name"].asString(), "1");

    ASSERT_EQ(d["dir"].size(), 2u);
    // The asked direction is the last one, as the client expects when asking by id.
    EXPECT_EQ(d["dir"][1]["id"].asInt64(), back.id);
    for (const Value& dir : d["dir"].asArray()) {
        expectLineDirection(dir);
        ASSERT_EQ(dir["stations"].size(), back.stations.size());
        for (const Value& s : dir["stations"].asArray()) expectStation(s);
    }
    EXPECT_EQ(d["dir"][1]["stations"][5]["id"].asInt64(), near.id);

    ASSERT_GT(d["cars"].size(), 0u);
    for (const Value& c : d["cars"].asArray()) {
        expectCar(c);
        // Every bus must sit at a station of the asked direction; stationIndex is checked for a
        // non-negative index.
        EXPECT_GE(back.stationIndex(int(c["stationid"].asInt64())), 0);
    }
}

TEST_F(Operations, LinesWithOneDirectionMicroDegreesOrNoRealtimeService) {
    // Three special lines: B601 runs in one direction only, 3 gives micro-degree coordinates, and
    // 5 has no real-time service.
    Value oneWay = data("getnearcarinfov4", {{"sublineid", text(line("B601").directions[0].id)}, {"lastmodi", "0"}});
    ASSERT_EQ(oneWay["dir"].size(), 1u);
    EXPECT_EQ(oneWay["dir"][0]["sublineid2"].asInt64(), 0);
    EXPECT_EQ(oneWay["dir"][0]["end_station2"].asString(), "");

    Value micro = data("getnearcarinfov4", {{"sublineid", text(line("3").directions[0].id)}, {"lastmodi", "0"}});
    for (const Value& s : micro["dir"][0]["stations"].asArray()) {
        // Micro-degrees come as integers; a value above 180 cannot be a degree, so it tells the
        // two units apart.
        EXPECT_EQ(s["lat"].type(), Value::Type::Int);
        EXPECT_GT(s["lat"].asInt64(), 180);
        EXPECT_GT(s["lng"].asInt64(), 180);
    }
    EXPECT_GT(micro["station"]["lat"].asInt64(), 180);

    Value closed = data("getnearcarinfov4", {{"sublineid", text(line("5").directions[0].id)}, {"lastmodi", "0"}});
    EXPECT_EQ(closed["lineinfo"]["isopen"].asInt64(), 0);
    // A line without real-time service still answers with a cars array, but an empty one.
    EXPECT_TRUE(closed["cars"].isArray());
    EXPECT_EQ(closed["cars"].size(), 0u);
}

TEST_F(Operations, LineByNameGivesOneLineOrTheListToChooseFrom) {
    // An exact name gives a single "line" and no "lines" list.
    Value exact = data("getnearcarinfov3", {{"citycode", kShenzhen}, {"line_name", "M10"}, {"lastmodi", "0"}});
    EXPECT_EQ(exact["line"].asInt64(), line("M10").directions[0].id);
    EXPECT_FALSE(exact.find("lines"));

    // "M1" matches no line exactly, so every line whose name starts with it is offered; a set is
    // used, so both directions of one line count as one name.
    Value several = data("getnearcarinfov3", {{"citycode", kShenzhen}, {"line_name", "M1"}, {"lastmodi", "0"}});
    ASSERT_TRUE(several["lines"].isArray());
    EXPECT_FALSE(several.find("line"));
    std::set<std::string> names;
    for (const Value& d : several["lines"].asArray()) {
        expectLineDirection(d);
        names.insert(d["name"].asString());
    }
    EXPECT_EQ(names, (std::set<std::string>{"M10", "M101", "M102", "M133"}));

    // The same name in another city is another line.
    Value beijing = data("getnearcarinfov3", {{"citycode", "860201"}, {"line_name", "1路"}, {"lastmodi", "0"}});
    // The request says "1路" while the fixture names the line "1", and the reply must still be that
    // line's first direction.
    EXPECT_EQ(beijing["line"].asInt64(), line("1", "860201").directions[0].id);

    // A rider standing at a stop of the way back gets that direction.
    const sim::Station& stop = line("M10").directions[1].stations[3];
    // This request sends no lastmodi; standing at station 3 of the way back picks directions[1]
    // instead of the first direction.
    Value near = data("getnearcarinfov3", {{"citycode", kShenzhen},
                                           {"line_name", "M10"},
                                           {"lat", std::to_string(stop.position.lat)},
                                           {"lng", std::to_string(stop.position.lng)}});
    EXPECT_EQ(near["line"].asInt64(), line("M10").directions[1].id);
    EXPECT_EQ(near["station"]["id"].asInt64(), stop.id);
}

// A failure is an envelope with success false, a numeric errcode and an empty msg, not an HTTP
// error.
TEST_F(Operations, UnknownLinesAndStationsAreEnvelopeFailures) {
    struct Case {
        const char* method;
        Params params;
        int errcode;
    };
    // 10001 covers a missing, unknown or non-numeric line; 10002 covers a station that is missing
    // or belongs to another line. The fifth case gets 10001 even though it sends a station id, so
    // the line is checked first.
    const Case cases[] = {
        {"getnearcarinfov4", {{"sublineid", "9"}}, 10001},
        {"getnearcarinfov4", {}, 10001},
        {"getnearcarinfov3", {{"citycode", kShenzhen}, {"line_name", "999"}}, 10001},
        {"get_track", {{"sublineID", "abc"}}, 10001},
        {"getnearcarinfo", {{"sublineID", "9"}, {"stationId", "100001"}}, 10001},
        // A station of another line.
        {"getnearcarinfo", {{"sublineID", "1001"}, {"stationId", "100500"}}, 10002},
        {"getnearcarinfo", {{"sublineID", "1001"}}, 10002},
    };
    for (const auto& c : cases) {
        Value reply = call(c.method, c.params);
        EXPECT_FALSE(reply["success"].asBool()) << c.method;
        EXPECT_EQ(reply["errcode"].asInt64(), c.errcode) << c.method;
        EXPECT_EQ(reply["msg"].asString(), "") << c.method;
    }
}

TEST_F(Operations, TrackRunsThroughTheStations) {
    const sim::Direction& d = line("2").directions[0];
    Value points = data("get_track", {{"sublineID", text(d.id)}, {"lastmodi", "0"}});
    // The track has more points than the direction has stations, and it starts at the first
    // station and ends at the last one, within 1e-6 degrees.
    ASSERT_GT(points.size(), d.stations.size());
    for (const Value& p : points.asArray()) expectShape(p, {{"lat", JsonKind::Number}, {"lng", JsonKind::Number}});
    EXPECT_NEAR(points[0]["lat"].asDouble(), d.stations.front().position.lat, 1e-6);
    EXPECT_NEAR(points[points.size() - 1]["lng"].asDouble(), d.stations.back().position.lng, 1e-6);
}

TEST_F(Operations, BoardRefreshListsTheComingBusesNearestFirst) {
    const sim::Direction& d = line("1").directions[0];
    // Waiting at the third station from the end, so buses can be before the station or already
    // past it.
    const sim::Station& waiting = d.stations[d.stations.size() - 3];
    Params params{{"sublineID", text(d.id)}, {"stationId", text(waiting.id)}, {"lastmodi", "0"}};
    Value reply = call("getnearcarinfo", params);
    // For the board, tm is the version of the "line" dataset.
    EXPECT_EQ(reply["tm"].asInt64(), sim.world().version("line"));
    Value cars = reply["data"];
    ASSERT_TRUE(cars.isArray());
    ASSERT_GE(cars.size(), 2u);
    double previous = -1;
    for (const Value& c : cars.asArray()) {
        expectCar(c);
        // A bus at a station before the waiting one is still coming. The first bus that is not
        // coming ends the checked part, because passed buses are listed after the coming ones.
        bool coming = d.stationIndex(int(c["stationid"].asInt64())) < int(d.stations.size()) - 3;
        if (!coming) break;
        // Starting from -1, the distances must rise strictly from one coming bus to the next, and
        // each wait must be positive.
        EXPECT_GT(c["distance"].asDouble(), previous);
        EXPECT_GT(c["waittime"].asDouble(), 0);
        previous = c["distance"].asDouble();
    }

    // The same second gives the same buses; half a minute later they have moved.
    auto body = [&] { return operation("getnearcarinfo", params)->body; };
    std::string now = body();
    EXPECT_EQ(body(), now);
    clock->advance(30);
    EXPECT_NE(body(), now);
}

// The board's copy of a line carries a version only when it came from the local line
// store; the line's static part comes back to such a copy once that line's data have
// changed, and to no other.
TEST_F(Operations, BoardRefreshBringsTheLineOnlyAfterItsDataChanged) {
    const sim::Direction& d = line("1").directions[0];
    const sim::Direction& other = line("2").directions[0];
    const int64_t before = sim.world().lineVersion(line("1"));
    auto refresh = [&](const sim::Direction& dir, int64_t lastmodi) {
        return data("getnearcarinfo", {{"sublineID", text(dir.id)}, {"stationId", text(dir.stations[4].id)},
                                       {"lastmodi", text(lastmodi)}});
    };
    // While nothing has changed, both the versionless copy (0) and the current version get only
    // the bus array.
    EXPECT_TRUE(refresh(d, 0).isArray());
    EXPECT_TRUE(refresh(d, before).isArray());

    // The control path changes line "1" and answers with the line's new version in tm.
    auto res = control("/_sim/linedata", R"({"line": "1"})");
    ASSERT_TRUE(res && res->status == 200);
    const int64_t after = Value::parseJSON(res->body).value_or(Value())["tm"].asInt64();
    EXPECT_EQ(after, before + 1);

    // With the outdated version, the reply becomes a dictionary holding basic, stations and cars
    // instead of a bare array.
    Value changed = refresh(d, before);
    ASSERT_TRUE(changed.isDictionary());
    expectLineDirection(changed["basic"]);
    EXPECT_EQ(changed["basic"]["id"].asInt64(), d.id);
    expectStation(changed["basic"]["station"]);
    // The client takes the waiting station's seq as its index in the station list.
    EXPECT_EQ(changed["basic"]["station"]["seq"].asInt64(), 4);
    ASSERT_EQ(changed["stations"].size(), d.stations.size());
    for (const Value& s : changed["stations"].asArray()) expectStation(s);
    EXPECT_EQ(changed["stations"][4]["id"].asInt64(), d.stations[4].id);
    ASSERT_TRUE(changed["cars"].isArray());
    for (const Value& c : changed["cars"].asArray()) expectCar(c);

    // A copy without a version (the one made from that reply) or with the new one
    // gets the buses alone, and so does a copy of a line that did not change.
    EXPECT_TRUE(refresh(d, 0).isArray());
    EXPECT_TRUE(refresh(d, after).isArray());
    EXPECT_TRUE(refresh(other, before).isArray());
    // The file cache's copy of the changed line is outdated too.
    auto cached = [&](const sim::Direction& dir) {
        return call("getnearcarinfov4", {{"sublineid", text(dir.id)}, {"lastmodi", text(before)}})["tm"].asInt64();
    };
    EXPECT_EQ(cached(d), after);
    EXPECT_EQ(cached(other), 0);

    // The same name in another city is another line; an unknown line changes nothing.
    EXPECT_EQ(sim.changeLine("860201", "1"), before + 1);
    EXPECT_TRUE(refresh(d, after).isArray());
    EXPECT_EQ(sim.changeLine(kShenzhen, "999"), 0);
}

// A bus coming to the waiting station: its wait and distance fall with the clock, it
// stands at the station when the wait runs out, and once it has left it is listed
// after the buses still to come.
TEST_F(Operations, BoardRefreshFollowsABusPastTheWaitingStation) {
    const sim::Direction& d = line("1").directions[0];
    // The rider waits at station 10; nearest is the first bus listed, which is the nearest one
    // still to come.
    const sim::Station& waiting = d.stations[10];
    auto cars = [&] {
        return data("getnearcarinfo", {{"sublineID", text(d.id)}, {"stationId", text(waiting.id)}, {"lastmodi", "0"}});
    };
    // Finds a bus by carid in a list, or returns an empty Value when the bus is not listed.
    auto car = [](const Value& list, int64_t id) {
        for (const Value& c : list.asArray())
            if (c["carid"].asInt64() == id) return c;
        return Value();
    };
    const Value nearest = cars()[0];
    const int64_t id = nearest["carid"].asInt64();
    const double wait = nearest["waittime"].asDouble();
    // More than 30 seconds of waiting keeps the bus still coming after the first 10-second step.
    ASSERT_GT(wait, 30);

    clock->advance(10);
    Value later = car(cars(), id);
    // The exact equality means the wait falls by exactly the clock's 10 seconds.
    EXPECT_EQ(later["waittime"].asDouble(), wait - 10);
    EXPECT_LT(later["distance"].asDouble(), nearest["distance"].asDouble());

    // The wait is rounded: a second more and the bus is surely there.
    clock->advance(wait - 9);
    Value there = cars()[0];
    EXPECT_EQ(there["carid"].asInt64(), id);
    EXPECT_EQ(there["stationid"].asInt64(), waiting.id);
    EXPECT_EQ(there["stationstate"].asInt64(), 1);
    EXPECT_EQ(there["waittime"].asDouble(), 0);
    EXPECT_EQ(there["distance"].asDouble(), 0);
    EXPECT_NEAR(there["lat"].asDouble(), waiting.position.lat, 1e-6);

    // After the dwell plus one second the bus has left: another bus leads the list with a positive
    // wait, and the passed bus still names the waiting station with state 2.
    clock->advance(sim::Fleet::kDwellSeconds + 1);
    Value after = cars();
    EXPECT_NE(after[0]["carid"].asInt64(), id);
    EXPECT_GT(after[0]["waittime"].asDouble(), 0);
    Value passed = car(after, id);
    EXPECT_EQ(passed["stationid"].asInt64(), waiting.id);
    EXPECT_EQ(passed["stationstate"].asInt64(), 2);
    EXPECT_EQ(passed["waittime"].asDouble(), 0);
    EXPECT_EQ(passed["distance"].asDouble(), 0);
}

// Buses run from the first departure of the service hours until the last one has
// finished its trip; before and after, the board gets an empty list.
TEST_F(Operations, BoardRefreshHasNoBusesOutsideServiceHours) {
    const sim::Direction& out = line("1").directions[0];
    const double day = kMorning - 8 * 3600;  // local midnight
    // The last departure is at the end of the service hours or a little before.
    const double lastTripEnds =
        day + 22.5 * 3600 + sim::Fleet::secondsToStation(line("1"), out, out.stations.size() - 1);
    struct Case {
        const char* line;
        double at;
        bool buses;
    };
    const Case cases[] = {
        {"1", day + 3 * 3600, false},
        {"1", day + 6.5 * 3600 - 1, false},
        {"1", day + 6.5 * 3600, true},
        {"1", day + 22.75 * 3600, true},  // the last trip is still on the road
        {"1", lastTripEnds, false},
        {"N6", day + 1 * 3600, true},
        {"N6", day + 12 * 3600, false},
        {"高峰专线12", day + 12 * 3600, false},
        {"高峰专线12", day + 18 * 3600, true},
        {"5", day + 8 * 3600, false},  // no real-time service
    };
    for (const auto& c : cases) {
        const sim::Direction& d = line(c.line).directions[0];
        // set places the clock at an absolute time rather than advancing it, so the cases do not
        // depend on each other's order.
        clock->set(c.at);
        Value cars = data("getnearcarinfo",
                          {{"sublineID", text(d.id)}, {"stationId", text(d.stations[1].id)}, {"lastmodi", "0"}});
        ASSERT_TRUE(cars.isArray());
        EXPECT_EQ(cars.size() > 0, c.buses) << c.line << " at " << (c.at - day) / 3600 << " h";
    }
}

TEST_F(Operations, NoticesPageByTheirTime) {
    // Type 1 without looktime is the first page: 10 notices with strictly falling modifytime,
    // newest first.
    Value first = data("getnotices", {{"type", "1"}});
    ASSERT_EQ(first.size(), 10u);
    for (const Value& n : first.asArray())
        expectShape(n, {{"title", JsonKind::Text}, {"name", JsonKind::Text}, {"content", JsonKind::Text},
                        {"modifytime", JsonKind::Integer}});
    for (size_t i = 1; i < first.size(); ++i)
        EXPECT_GT(first[i - 1]["modifytime"].asInt64(), first[i]["modifytime"].asInt64());

    // Type 2 with a looktime gives the page older than that time, taken from the oldest notice of
    // the previous page.
    auto olderThan = [&](const Value& page) {
        return data("getnotices", {{"type", "2"}, {"looktime", text(page[page.size() - 1]["modifytime"].asInt64())}});
    };
    Value second = olderThan(first);
    ASSERT_EQ(second.size(), 10u);
    EXPECT_LT(second[0]["modifytime"].asInt64(), first[9]["modifytime"].asInt64());
    Value third = olderThan(second);
    EXPECT_GT(third.size(), 0u);
    // The third page is partial and the fourth is empty; an empty looktime with type 2 also gives
    // nothing.
    EXPECT_LT(third.size(), 10u);
    EXPECT_EQ(olderThan(third).size(), 0u);
    EXPECT_EQ(data("getnotices", {{"type", "2"}, {"looktime", ""}}).size(), 0u);

    // The launch check: the notices newer than the newest one the rider has seen.
    auto newerThan = [&](const Value& notice) {
        return data("getnotices", {{"type", "1"}, {"looktime", text(notice["modifytime"].asInt64())}});
    };
    EXPECT_EQ(newerThan(first[0]).size(), 0u);
    EXPECT_EQ(newerThan(first[2]).size(), 2u);
}

TEST_F(Operations, CityOfAPosition) {
    auto cityAt = [&](Params params) {
        auto res = get("/v1/bus/getcity", params);
        EXPECT_TRUE(res);
        return res ? kit::Value::parseJSON(res->body).value_or(Value()) : Value();
    };
    // The position decides the city: the reply names 862307 and 广州 even though kShenzhen is passed
    // as citycode. Without lat/lng the request fails.
    Value guangzhou = cityAt({{"lat", "23.129100"}, {"lng", "113.264400"}, {"citycode", kShenzhen}});
    EXPECT_TRUE(guangzhou["success"].asBool());
    expectShape(guangzhou["data"], {{"name", JsonKind::Text}, {"code", JsonKind::Text}});
    EXPECT_EQ(guangzhou["data"]["code"].asString(), "862307");
    EXPECT_EQ(guangzhou["data"]["name"].asString(), "广州");
    EXPECT_FALSE(cityAt({{"citycode", kShenzhen}})["success"].asBool());
}

TEST_F(Operations, StoreLookupOffersTheConfiguredVersion) {
    std::string storeId = kit::Settings::shared().string("app.storeId");
    auto lookup = [&](const std::string& id) {
        auto res = get("/lookup", {{"id", id}}, "storeLookup");
        EXPECT_TRUE(res && res->status == 200);
        return res ? kit::Value::parseJSON(res->body).value_or(Value()) : Value();
    };
    // The configured store id gets one result carrying the bundle's short version string.
    Value same = lookup(storeId);
    ASSERT_EQ(same["results"].size(), 1u);
    expectShape(same["results"][0], {{"version", JsonKind::Text}, {"trackViewUrl", JsonKind::Text}});
    EXPECT_EQ(same["results"][0]["version"].asString(), kit::Bundle::main().shortVersionString());

    // Any set version is offered as given; an unknown id gets no results, and an empty version
    // empties the results for the configured id too.
    sim.world().setStoreVersion("9.0.0");
    EXPECT_EQ(lookup(storeId)["results"][0]["version"].asString(), "9.0.0");
    EXPECT_EQ(lookup("1")["results"].size(), 0u);
    sim.world().setStoreVersion("");
    EXPECT_EQ(lookup(storeId)["results"].size(), 0u);
}

TEST_F(Operations, FeedbackCheckCountsNewReplies) {
    auto check = [&](Params params) { return get("/feedback/check", params, "feedback"); };
    // newReplies must be an Integer; it starts at 0 and follows setFeedbackReplies.
    auto replies = [&] {
        Value reply = kit::Value::parseJSON(check({{"appkey", "k"}, {"uid", "u"}})->body).value_or(Value());
        EXPECT_TRUE(hasKind(reply["newReplies"], JsonKind::Integer)) << reply.toJSON();
        return reply["newReplies"].asInt64();
    };
    EXPECT_EQ(replies(), 0);
    sim.world().setFeedbackReplies(2);
    EXPECT_EQ(replies(), 2);
    // Leaving out appkey gives an HTTP 400 rather than an envelope failure.
    EXPECT_EQ(check({{"uid", "u"}})->status, 400);
}

TEST_F(Operations, EveryHostReachesItsOwnAddressAndIsLogged) {
    std::set<std::string> addresses;
    // Each host key must reach its own address, and the log must record that address together with
    // the host named in settings under "hosts.<key>".
    for (const char* key : {"busApi", "mirrorCM", "mirrorCU", "mirrorCT"}) {
        auto res = get("/v1/bus/mbcommonservice", {{"method", "getnotices"}, {"type", "1"}}, key);
        ASSERT_TRUE(res) << key;
        EXPECT_EQ(res->status, 200) << key;
        const sim::Call last = sim.requests().back();
        EXPECT_EQ(last.address, sim.addressFor(key));
        EXPECT_EQ(last.host, kit::Settings::shared().string(std::string("hosts.") + key));
        addresses.insert(last.address);
    }
    // Four distinct addresses: no two host keys may share a listener.
    EXPECT_EQ(addresses.size(), 4u);
    EXPECT_EQ(sim.addressFor("mirrorCU").substr(0, 10), "127.0.0.3:");

    // The mappings a test hands to the HTTP engine lead to the same addresses.
    bool mapped = false;
    // mapped keeps the result of the last entry for that host, so a later entry with a wrong
    // address would fail the test.
    for (const auto& [host, address] : sim.hostMappings())
        if (host == "bus-cu.sim.local:80") mapped = address == sim.addressFor("mirrorCU");
    EXPECT_TRUE(mapped);
}

// What ./run asks before it uses a simulator that already listens: that it is this
// project's, of the executable just built (the digest md5sum gives of it), and where
// it listens, to point the application there.
TEST_F(Operations, TheIdentityNamesTheServiceItsBuildAndItsAddresses) {
    // popen runs a shell whose parent is this test process, so md5sum digests the running test
    // executable; only the 32 hex characters are read.
    std::string digest(32, '\0');
    FILE* md5sum = popen("md5sum /proc/$PPID/exe", "r");
    ASSERT_TRUE(md5sum);
    ASSERT_EQ(fread(digest.data(), 1, digest.size(), md5sum), digest.size());
    pclose(md5sum);

    // The identity is fetched directly from the busApi address, without host mapping.
    auto res = clientFor(sim.addressFor("busApi")).Get("/_sim/identity");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const Value identity = Value::parseJSON(res->body).value_or(Value());
    EXPECT_EQ(identity["service"], Value("bus-sim"));
    EXPECT_EQ(identity["build"], Value(digest));
    std::vector<std::string> addresses;
    for (const Value& address : identity["addresses"].asArray()) addresses.push_back(address.asString());
    // The addresses must match sim.addresses() in the same order.
    EXPECT_EQ(addresses, sim.addresses());
    EXPECT_EQ(addresses.size(), 4u);
}

TEST_F(Operations, TheLogKeepsDecodedParametersInOrder) {
    // One operation leaves exactly one log entry, with its parameters already decoded: Chinese
    // text stays intact and an unsent lastmodi is absent.
    operation("getnearcarinfov3", {{"line_name", "高峰专线12"}, {"lat", "22.543100"}, {"cn", "qv"}, {"mapType", "BAIDU_MAP"}});
    auto log = sim.requests();
    ASSERT_EQ(log.size(), 1u);
    const sim::Call& c = log[0];
    EXPECT_EQ(c.method, "GET");
    EXPECT_EQ(c.path, "/v1/bus/mbcommonservice");
    EXPECT_EQ(c.operation(), "getnearcarinfov3");
    EXPECT_EQ(c.param("line_name"), "高峰专线12");
    EXPECT_EQ(c.param("lat"), "22.543100");
    EXPECT_EQ(c.param("mapType"), "BAIDU_MAP");
    EXPECT_FALSE(c.has("lastmodi"));
    // The logged time is the fixture clock, which has not moved from kMorning.
    EXPECT_EQ(c.time, kMorning);

    // POST forms are logged as parameters too.
    auto client = clientFor(sim.addressFor("report"));
    // The form body is percent-encoded with + for a space, so the logged content must be decoded
    // to "站 牌".
    client.Post("/postAlarmContent", "content=%E7%AB%99+%E7%89%8C&x=1", "application/x-www-form-urlencoded");
    EXPECT_EQ(sim.requests().back().param("content"), "站 牌");
    EXPECT_EQ(sim.requests().back().method, "POST");

    // Clearing empties the log for the following steps.
    sim.clearRequests();
    EXPECT_TRUE(sim.requests().empty());
}

namespace {

// Whole numbers in a request: integers a 64-bit integer holds, nothing else. A huge
// value used to be converted regardless, which is undefined.
TEST(CallParameters, AWholeNumberIsAnIntegerInRange) {
    struct Case {
        const char* text;
        std::optional<int64_t> expected;
    };
    // "3.0" counts as 3, while fractions, values beyond int64, text and an empty string give
    // nullopt; the last case is a large integer that must come back exact.
    const Case cases[] = {{"42", 42},
                          {"-7", -7},
                          {"3.0", 3},
                          {"3.5", std::nullopt},
                          {"1e30", std::nullopt},
                          {"-1e30", std::nullopt},
                          {"abc", std::nullopt},
                          {"", std::nullopt},
                          {"9007199254740992", 9007199254740992LL}};
    for (const Case& c : cases) {
        sim::Call call;
        call.params = {{"n", c.text}};
        EXPECT_EQ(call.wholeNumber("n"), c.expected) << c.text;
    }
    // A missing parameter also gives nullopt.
    sim::Call none;
    EXPECT_EQ(none.wholeNumber("n"), std::nullopt);
}

}  // namespace
