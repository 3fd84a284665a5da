#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>

#include "SimFixture.h"
#include "sim/Fleet.h"
#include "support/TransitTesting.h"

using namespace simtest;
using kit::Value;

namespace {

using testing_support::kShenzhen;
constexpr int64_t kNotDeparted = 99999;

std::string coordinate(double degrees) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6f", degrees);
    return buffer;
}

sim::GeoPoint pointOf(const Value& v) { return {v["lat"].asDouble(), v["lng"].asDouble()}; }

}  // namespace

class StationOperations : public SimFixture {
protected:
    const sim::Line& line(const char* name) { return *sim.city().line(kShenzhen, name); }

    Value matched(const std::string& typed) {
        return data("getmatchedstations", {{"stationname", typed}, {"mapType", ""}, {"citycode", kShenzhen}});
    }
    Value linesThrough(const std::string& name) {
        return data("get_line_by_station", {{"station_name", name}, {"mapType", ""}, {"citycode", kShenzhen}});
    }
    Value directLines(const std::string& from, const std::string& to) {
        return data("get_line_by_stations",
                    {{"begin_station", from}, {"end_station", to}, {"mapType", ""}, {"citycode", kShenzhen}});
    }
    Value near(sim::GeoPoint p) {
        return data("get_station_refpos", {{"lat", coordinate(p.lat)}, {"lng", coordinate(p.lng)}, {"citycode", kShenzhen}});
    }

    // The entry of that line direction in a list of line directions.
    static Value entryOf(const Value& list, int directionId) {
        for (const Value& e : list.asArray())
            if (e["id"].asInt64() == directionId) return e;
        return Value();
    }

    // The wait the bus timetable gives at the station of the direction: the next bus is
    // the first to depart after the one that left the station last; until it has
    // stood its time at the first station it has not left.
    int64_t timetableWait(const sim::Line& l, const sim::Direction& d, size_t index) {
        const double now = clock->now();
        const double arrival = sim::Fleet::secondsToStation(l, d, index);
        auto departure = sim::Fleet::nextDeparture(l, now - arrival - sim::Fleet::kDwellSeconds + 1e-3);
        if (!departure || now - *departure < sim::Fleet::kDwellSeconds) return kNotDeparted;
        return std::llround(std::max(0.0, *departure + arrival - now));
    }
};

TEST_F(StationOperations, MatchedStationsAreTheDistinctNamesContainingTheText) {
    std::set<std::string> expected;
    for (const sim::Line* l : sim.city().linesOf(kShenzhen))
        for (const auto& d : l->directions)
            for (const auto& s : d.stations)
                if (s.name.find("华") != std::string::npos) expected.insert(s.name);
    ASSERT_GT(expected.size(), 2u);

    Value names = matched("华");
    std::set<std::string> got;
    bool containing = false;  // past the names that begin with the text
    for (const Value& n : names.asArray()) {
        expectShape(n, {{"station_name", JsonKind::Text}});
        const std::string name = n["station_name"].asString();
        EXPECT_TRUE(got.insert(name).second) << name << " twice";
        if (!name.starts_with("华")) containing = true;
        else EXPECT_FALSE(containing) << name << " after a name that only contains the text";
    }
    EXPECT_EQ(got, expected);

    // A whole name finds itself; nothing and the empty text find nothing.
    const std::string whole = line("1").directions[0].stations[3].name;
    EXPECT_EQ(matched(whole)[0]["station_name"].asString(), whole);
    EXPECT_EQ(matched("不存在的站").size(), 0u);
    EXPECT_EQ(matched("").size(), 0u);
}

// The typed text reaches the matching as it was typed, whatever characters it holds:
// one that a server would cut at "&" or read "+" as a blank in would find the
// stations of its first part.
TEST_F(StationOperations, NamesWithSpecialCharactersArriveIntact) {
    const std::string real = line("1").directions[0].stations[3].name;
    std::string longName;
    while (longName.size() < 200 * 3) longName += "站";  // 200 characters
    const std::string names[] = {
        real + "&stationname=" + real,
        real + "=1",
        real + "%20",
        real + "+" + real,
        real + " 🚌",
        "100%",
        longName,
    };
    struct Operation {
        const char* method;
        const char* key;
        const char* other;  // a second station, given the real name
    };
    const Operation operations[] = {
        {"getmatchedstations", "stationname", nullptr},
        {"get_line_by_station", "station_name", nullptr},
        {"get_line_by_stations", "begin_station", "end_station"},
        {"get_line_by_stations", "end_station", "begin_station"},
    };
    for (const auto& name : names) {
        for (const auto& op : operations) {
            SCOPED_TRACE(std::string(op.method) + " " + op.key + " " + name.substr(0, 40));
            Params params{{"citycode", kShenzhen}, {op.key, name}};
            if (op.other) params.emplace_back(op.other, real);
            Value list = data(op.method, params);
            ASSERT_TRUE(list.isArray());
            EXPECT_EQ(list.size(), 0u);
            EXPECT_EQ(sim.requests().back().param(op.key), name);
        }
    }
}

TEST_F(StationOperations, StationsNearAPositionNearestFirst) {
    const sim::Station& here = line("1").directions[0].stations[5];
    Value stops = near(here.position);
    ASSERT_GT(stops.size(), 1u);
    EXPECT_EQ(stops[0]["name"].asString(), here.name);
    std::set<std::tuple<std::string, double, double>> distinct;
    std::set<std::string> names;
    bool twice = false;
    double previous = 0;
    for (const Value& s : stops.asArray()) {
        expectShape(s, {{"id", JsonKind::Integer},
                        {"name", JsonKind::Text},
                        {"lat", JsonKind::Number},
                        {"lng", JsonKind::Number}});
        double metres = sim::distanceMetres(here.position, pointOf(s));
        EXPECT_GE(metres, previous - 0.5);  // positions are sent to a millionth of a degree
        EXPECT_LE(metres, 1000.5);
        previous = metres;
        EXPECT_TRUE(distinct.insert({s["name"].asString(), s["lat"].asDouble(), s["lng"].asDouble()}).second);
        twice |= !names.insert(s["name"].asString()).second;
    }
    // The stops on both sides of a street share their name; the screen shows it once.
    EXPECT_TRUE(twice);

    EXPECT_EQ(near({30.0, 100.0}).size(), 0u);  // far from every city
    for (const Params& missing : {Params{}, Params{{"lat", "22.5"}}, Params{{"lat", "0.000000"}, {"lng", "0.000000"}}}) {
        Value reply = call("get_station_refpos", missing);
        EXPECT_FALSE(reply["success"].asBool());
        EXPECT_EQ(reply["errcode"].asInt64(), sim::kBadParameters);
    }
}

// Every direction that calls at a station of the name, except where it ends, with
// its own stop's position.
TEST_F(StationOperations, LinesThroughAStation) {
    const sim::Direction& out = line("1").directions[0];
    const std::string name = out.stations[5].name;
    std::set<int64_t> expected;
    for (const sim::Line* l : sim.city().linesOf(kShenzhen))
        for (const auto& d : l->directions)
            for (size_t k = 0; k + 1 < d.stations.size(); ++k)
                if (d.stations[k].name == name) expected.insert(d.id);

    Value lines = linesThrough(name);
    std::set<int64_t> got;
    for (const Value& e : lines.asArray()) {
        expectShape(e, {{"id", JsonKind::Integer},
                        {"line_name", JsonKind::Text},
                        {"end_station", JsonKind::Text},
                        {"isopen", JsonKind::Integer},
                        {"wait_time", JsonKind::Integer},
                        {"station", JsonKind::Object},
                        {"dir", JsonKind::Text}});
        expectShape(e["station"], {{"lat", JsonKind::Number}, {"lng", JsonKind::Number}});
        got.insert(e["id"].asInt64());
        auto found = sim.city().direction(int(e["id"].asInt64()));
        ASSERT_TRUE(found);
        EXPECT_EQ(e["line_name"].asString(), found.line->name);
        EXPECT_EQ(e["end_station"].asString(), found.direction->stations.back().name);
        EXPECT_EQ(e["isopen"].asInt64(), found.line->open ? 1 : 0);
        int index = -1;
        for (size_t k = 0; k < found.direction->stations.size(); ++k)
            if (found.direction->stations[k].name == name) index = int(k);
        ASSERT_GE(index, 0);
        EXPECT_LT(sim::distanceMetres(pointOf(e["station"]), found.direction->stations[size_t(index)].position), 0.5);
        if (!found.line->open) {
            EXPECT_EQ(e["wait_time"].asInt64(), kNotDeparted);
        }
    }
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(got.count(out.id));

    // At the terminal only the way back can be boarded.
    Value terminal = linesThrough(out.stations.back().name);
    EXPECT_TRUE(entryOf(terminal, out.id).isNull());
    EXPECT_FALSE(entryOf(terminal, line("1").directions[1].id).isNull());
    EXPECT_EQ(linesThrough("不存在的站").size(), 0u);
}

// The wait of a line direction at a station is the timetable's: it falls with the
// clock, reaches 0 as the bus stands there, then jumps to the next bus; 99999 while
// the next bus has not left its first station.
TEST_F(StationOperations, WaitTimesKeepTheTimetable) {
    const sim::Line& l = line("1");
    const sim::Direction& d = l.directions[0];
    const size_t index = 8;
    auto wait = [&] { return entryOf(linesThrough(d.stations[index].name), d.id)["wait_time"].asInt64(); };

    const int64_t first = wait();
    ASSERT_NE(first, kNotDeparted);
    ASSERT_GT(first, 20);
    EXPECT_EQ(first, timetableWait(l, d, index));
    clock->advance(10);
    EXPECT_EQ(wait(), first - 10);
    clock->advance(double(first - 10) + 1);
    EXPECT_EQ(wait(), 0);
    clock->advance(sim::Fleet::kDwellSeconds);
    EXPECT_GT(wait(), 0);

    // Over a whole headway and more, second by second in steps that do not divide it.
    for (int step = 0; step < 40; ++step) {
        clock->advance(37);
        EXPECT_EQ(wait(), timetableWait(l, d, index)) << "at " << std::fmod(clock->now(), 86400);
    }

    const double midnight = kMorning - 8 * 3600;
    struct Case {
        const char* when;
        double at;
    };
    const Case notDeparted[] = {
        {"before the first departure", midnight + 6.5 * 3600 - 60},
        {"the first bus still at its first station", midnight + 6.5 * 3600 + 10},
        {"at night", midnight + 3 * 3600},
    };
    for (const auto& c : notDeparted) {
        clock->set(c.at);
        EXPECT_EQ(wait(), kNotDeparted) << c.when;
        EXPECT_EQ(timetableWait(l, d, index), kNotDeparted) << c.when;
    }
    // At the first station itself the bus standing there is the next one.
    clock->set(midnight + 6.5 * 3600 + 10);
    EXPECT_EQ(entryOf(linesThrough(d.stations[0].name), d.id)["wait_time"].asInt64(), 0);
}

TEST_F(StationOperations, DirectLinesFromOneStationToAnother) {
    const sim::Line& l = line("1");
    const sim::Direction& out = l.directions[0];
    const std::string from = out.stations[2].name, to = out.stations[9].name;
    Value lines = directLines(from, to);
    ASSERT_GT(lines.size(), 0u);
    for (const Value& e : lines.asArray()) {
        expectShape(e, {{"id", JsonKind::Integer},
                        {"line_name", JsonKind::Text},
                        {"wait_time", JsonKind::Integer},
                        {"stations", JsonKind::Integer},
                        {"cost_time", JsonKind::Integer}});
        auto found = sim.city().direction(int(e["id"].asInt64()));
        ASSERT_TRUE(found);
        int a = -1, b = -1;
        for (size_t k = 0; k < found.direction->stations.size(); ++k) {
            if (found.direction->stations[k].name == from) a = int(k);
            if (found.direction->stations[k].name == to) b = int(k);
        }
        EXPECT_GE(a, 0);
        EXPECT_GT(b, a);
        EXPECT_EQ(e["stations"].asInt64(), b - a);
    }

    Value ride = entryOf(lines, out.id);
    ASSERT_FALSE(ride.isNull());
    expectShape(ride, {{"isopen", JsonKind::Integer}, {"station", JsonKind::Object}});
    EXPECT_EQ(ride["stations"].asInt64(), 7);
    double seconds = sim::Fleet::secondsToStation(l, out, 9) - sim::Fleet::secondsToStation(l, out, 2);
    EXPECT_EQ(ride["cost_time"].asInt64(), std::llround(seconds / 60));
    EXPECT_EQ(ride["wait_time"].asInt64(), timetableWait(l, out, 2));
    EXPECT_LT(sim::distanceMetres(pointOf(ride["station"]), out.stations[2].position), 0.5);

    // The other way round is the way back.
    Value back = directLines(to, from);
    EXPECT_TRUE(entryOf(back, out.id).isNull());
    EXPECT_FALSE(entryOf(back, l.directions[1].id).isNull());

    EXPECT_EQ(directLines(from, from).size(), 0u);
    EXPECT_EQ(directLines(from, "不存在的站").size(), 0u);
    EXPECT_EQ(directLines("", to).size(), 0u);
}

// Renamed lines come without "isopen" and lines kept in micro-degrees without the
// boarding station's position, as the operator's data have them.
TEST_F(StationOperations, SomeDirectLinesComeWithoutIsopenOrStation) {
    struct Case {
        const char* line;
        bool isopen, station;
    };
    const Case cases[] = {
        {"1", true, true},
        {"5", true, true},  // no real-time service: "isopen" 0
        {"202", false, true},
        {"M372", false, true},
        {"3", true, false},
        {"机场7线", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const sim::Direction& d = line(c.line).directions[0];
        Value e = entryOf(directLines(d.stations[1].name, d.stations[4].name), d.id);
        ASSERT_FALSE(e.isNull());
        EXPECT_EQ(e.find("isopen") != nullptr, c.isopen);
        EXPECT_EQ(e.find("station") != nullptr, c.station);
        if (c.isopen) {
            EXPECT_EQ(e["isopen"].asInt64(), line(c.line).open ? 1 : 0);
        }
    }
}

TEST_F(StationOperations, LineInfoForAPosition) {
    const sim::Line& l = line("1");
    const sim::Direction& back = l.directions[1];
    auto info = [&](const std::string& id, sim::GeoPoint p) {
        return call("getlineinfo", {{"sublineID", id}, {"lat", coordinate(p.lat)}, {"lng", coordinate(p.lng)}});
    };
    Value reply = info(text(back.id), back.stations[4].position);
    ASSERT_TRUE(reply["success"].asBool());
    Value d = reply["data"];
    expectShape(d, {{"subline", JsonKind::Object}, {"car", JsonKind::List}, {"station", JsonKind::Object}});
    expectShape(d["subline"], {{"sublineid2", JsonKind::Integer}, {"path", JsonKind::List}, {"station", JsonKind::List}});
    EXPECT_EQ(d["subline"]["sublineid2"].asInt64(), l.directions[0].id);
    ASSERT_EQ(d["subline"]["path"].size(), back.track.size());
    for (const Value& p : d["subline"]["path"].asArray())
        expectShape(p, {{"lat", JsonKind::Number}, {"lng", JsonKind::Number}});
    ASSERT_EQ(d["subline"]["station"].size(), back.stations.size());
    EXPECT_EQ(d["subline"]["station"][4]["id"].asInt64(), back.stations[4].id);
    EXPECT_EQ(d["station"]["id"].asInt64(), back.stations[4].id);
    ASSERT_GT(d["car"].size(), 0u);
    for (const Value& c : d["car"].asArray()) {
        expectShape(c, {{"carid", JsonKind::Integer}, {"stationid", JsonKind::Integer}, {"waittime", JsonKind::Number}});
        EXPECT_GE(back.stationIndex(int(c["stationid"].asInt64())), 0);
    }

    // No position known: the application sends zeros, and the middle of the line stands in.
    EXPECT_EQ(info(text(back.id), {0, 0})["data"]["station"]["seq"].asInt64(), int64_t(back.stations.size() / 2));
    // Stations of a line kept in micro-degrees come that way here too.
    EXPECT_GT(info(text(line("3").directions[0].id), {0, 0})["data"]["station"]["lat"].asInt64(), 180);

    Value unknown = info("42", {0, 0});
    EXPECT_FALSE(unknown["success"].asBool());
    EXPECT_EQ(unknown["errcode"].asInt64(), sim::kNoSuchLine);
}
