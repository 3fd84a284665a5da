/*
 * Tests the seeded city and its bus fleet as the application relies on them. A City built from the
 * same seed must come out the same, and its lines must meet the station layout, name search and
 * nearest-city rules. Fleet is called statically with a line, a direction and a time in seconds,
 * so its buses follow from the clock alone: the same instant gives the same buses, and a later
 * instant moves them forward. localTime supplies those instants, and stationNames turns a
 * direction into a list that can be compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "sim/City.h"
#include "sim/Fleet.h"
#include "support/TransitTesting.h"

using sim::Bus;
using sim::City;
using sim::Direction;
using sim::Fleet;
using sim::GeoPoint;
using sim::Line;

namespace {

using testing_support::kShenzhen;

// Seconds since 1970 of a local time on 2024-05-10 (UTC+8).
double localTime(int hour, int minute = 0) { return 1715270400 + hour * 3600 + minute * 60; }

// Collects a direction's station names in track order, so that directions, lines or whole cities
// can be compared with a single equality.
std::vector<std::string> stationNames(const Direction& d) {
    std::vector<std::string> names;
    for (const auto& s : d.stations) names.push_back(s.name);
    return names;
}

}  // namespace

// Two cities built from seed 7 must agree line by line, both in station names and in the exact
// latitude of the last station. Seed 8 must change the first line's station names.
TEST(City, SameSeedSameCityOtherSeedOtherCity) {
    City a(7), b(7), c(8);
    ASSERT_EQ(a.lines().size(), b.lines().size());
    for (size_t i = 0; i < a.lines().size(); ++i) {
        const auto& da = a.lines()[i].directions.front();
        const auto& db = b.lines()[i].directions.front();
        EXPECT_EQ(stationNames(da), stationNames(db));
        EXPECT_EQ(da.stations.back().position.lat, db.stations.back().position.lat);
    }
    EXPECT_NE(stationNames(a.lines().front().directions.front()), stationNames(c.lines().front().directions.front()));
}

TEST(City, LinesHaveTheShapeTheApplicationExpects) {
    City city;
    EXPECT_GE(city.linesOf(kShenzhen).size(), 25u);
    for (const char* code : {"860515", "862307", "860201"}) EXPECT_NE(city.cityByCode(code), nullptr) << code;

    std::set<int> directionIds, stationIds;
    bool closed = false, oneWay = false, micro = false;
    for (const auto& line : city.lines()) {
        // These flags only need to turn true once, proving the city holds at least one closed
        // line, one one-way line and one line marked microDegrees.
        closed |= !line.open;
        oneWay |= line.directions.size() == 1;
        micro |= line.microDegrees;
        ASSERT_GE(line.directions.size(), 1u);
        ASSERT_LE(line.directions.size(), 2u);
        for (const auto& d : line.directions) {
            // The id sets are shared across every line of every city, so a direction id or station
            // id may appear only once in the whole city.
            EXPECT_TRUE(directionIds.insert(d.id).second) << line.name;
            EXPECT_GE(d.stations.size(), 15u) << line.name;
            EXPECT_LE(d.stations.size(), 40u) << line.name;
            ASSERT_EQ(d.stationOffsets.size(), d.stations.size());
            for (size_t i = 0; i < d.stations.size(); ++i) {
                EXPECT_TRUE(stationIds.insert(d.stations[i].id).second) << line.name;
                // Stations lie on the track, in order along it.
                GeoPoint onTrack = d.pointAt(d.stationOffsets[i]);
                EXPECT_LT(distanceMetres(onTrack, d.stations[i].position), 1.0) << line.name << " #" << i;
                if (i > 0) {
                    EXPECT_GT(d.stationOffsets[i], d.stationOffsets[i - 1]) << line.name;
                }
            }
            GeoPoint center = city.cityByCode(line.cityCode)->center;
            // The first station must lie within 30 km of its own city's centre, so no line starts
            // in the wrong city.
            EXPECT_LT(distanceMetres(d.stations.front().position, center), 30000) << line.name;
        }
        // A two-way line runs the same stations in reverse order, and opposite maps its first
        // direction to its second. For a one-way line, opposite gives null.
        if (line.directions.size() == 2) {
            auto back = stationNames(line.directions[1]);
            std::reverse(back.begin(), back.end());
            EXPECT_EQ(stationNames(line.directions[0]), back) << line.name;
            EXPECT_EQ(line.opposite(line.directions[0]), &line.directions[1]);
        } else {
            EXPECT_EQ(line.opposite(line.directions[0]), nullptr);
        }
    }
    EXPECT_TRUE(closed);
    EXPECT_TRUE(oneWay);
    EXPECT_TRUE(micro);
}

// The cases show the rule. An exact name returns only that line: "M10" gives M10 and not M101.
// Otherwise every line containing the text is returned, in the listed order, so "M1" gives four
// lines. An empty query finds nothing, and the search is limited to the given city code.
TEST(City, SearchPrefersTheExactNameElseEveryLineContainingIt) {
    City city;
    struct Case {
        const char* code;
        const char* name;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {kShenzhen, "M10", {"M10"}},
        {kShenzhen, "M1", {"M10", "M101", "M102", "M133"}},
        {kShenzhen, "高峰专线", {"高峰专线3", "高峰专线12", "高峰专线36"}},
        {kShenzhen, "B88", {"B888"}},
        {kShenzhen, "999", {}},
        {kShenzhen, "", {}},
        {"860201", "52", {"52"}},
        {"860201", "M10", {}},
        // Riders add the "路" the operator leaves out; it is no part of a name.
        {kShenzhen, "1", {"1"}},
        {kShenzhen, "1路", {"1"}},
        {"860201", "52路", {"52"}},
        {kShenzhen, "路", {}},
        {kShenzhen, "高峰专线3路", {"高峰专线3"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        for (const Line* line : city.search(c.code, c.name)) names.push_back(line->name);
        EXPECT_EQ(names, c.found) << c.code << " " << c.name;
    }
    // The same line name in two cities resolves to two different lines.
    EXPECT_NE(city.line("860201", "1"), city.line(kShenzhen, "1"));
    // No stored line name contains the suffix, so stripping it from a query can never lose a real
    // match.
    for (const Line& line : city.lines()) EXPECT_EQ(line.name.find("路"), std::string::npos) << line.name;
}

// Each position lies near a different one of the three city codes.
TEST(City, NearestCityOfAPosition) {
    City city;
    EXPECT_EQ(city.nearestCity({22.60, 114.10}).code, "860515");
    EXPECT_EQ(city.nearestCity({23.10, 113.30}).code, "862307");
    EXPECT_EQ(city.nearestCity({39.90, 116.40}).code, "860201");
}

TEST(Fleet, BusesRunOnlyInServiceHours) {
    City city;
    struct Case {
        const char* line;
        int hour, minute;
        bool running;
    };
    const Case cases[] = {
        {"1", 8, 0, true},        {"1", 3, 0, false},       {"1", 22, 45, true},  // the last trip is still on the road
        {"N6", 1, 0, true},         {"N6", 12, 0, false},       {"高峰专线12", 8, 0, true},
        {"高峰专线12", 12, 0, false}, {"高峰专线12", 18, 0, true}, {"5", 8, 0, false},  // no real-time service
    };
    for (const auto& c : cases) {
        const Line* line = city.line(kShenzhen, c.line);
        ASSERT_NE(line, nullptr) << c.line;
        // A line counts as running when busesOn returns at least one bus in its first direction at
        // that local time.
        bool running = !Fleet::busesOn(*line, line->directions.front(), localTime(c.hour, c.minute)).empty();
        EXPECT_EQ(running, c.running) << c.line << " at " << c.hour << ":" << c.minute;
    }
}

TEST(Fleet, BusesMoveForwardAndArriveWhenAnnounced) {
    City city;
    const Line& line = *city.line(kShenzhen, "1");
    const Direction& d = line.directions.front();
    double now = localTime(8);
    auto buses = Fleet::busesOn(line, d, now);
    ASSERT_GE(buses.size(), 2u);

    // busesOn depends only on the time, so a second call must give the same car ids at the same
    // offsets.
    auto again = Fleet::busesOn(line, d, now);
    ASSERT_EQ(again.size(), buses.size());
    for (size_t i = 0; i < buses.size(); ++i) {
        EXPECT_EQ(again[i].carId, buses[i].carId);
        EXPECT_EQ(again[i].offset, buses[i].offset);
    }

    std::set<int> ids;
    for (const auto& bus : buses) EXPECT_TRUE(ids.insert(bus.carId).second);

    // A minute later, every bus still on the line must have moved forward. Buses that have left
    // the line are skipped because they have no id match.
    auto later = Fleet::busesOn(line, d, now + 60);
    for (const auto& bus : buses)
        for (const auto& moved : later)
            if (moved.carId == bus.carId) {
                EXPECT_GT(moved.offset, bus.offset) << bus.carId;
            }

    // The waiting time to a station ahead is when the bus stands there.
    const Bus& bus = buses.back();
    // The target is three stations ahead of the last bus, clamped to the final station so the
    // index stays valid.
    int ahead = std::min(bus.stationIndex + 3, int(d.stations.size()) - 1);
    ASSERT_FALSE(Fleet::hasPassed(bus, ahead));
    double wait = Fleet::secondsTo(line, d, bus, ahead);
    EXPECT_GT(wait, 0);
    // One second past the announced wait, the same car must stand at the target with speed 0 and a
    // wait of 0. A station counts as passed only after the bus has moved beyond it, so the station
    // behind is passed and the current one is not.
    auto there = Fleet::busesOn(line, d, now + wait + 1);
    auto arrived = std::find_if(there.begin(), there.end(), [&](const Bus& b) { return b.carId == bus.carId; });
    ASSERT_NE(arrived, there.end());
    EXPECT_EQ(arrived->stationIndex, ahead);
    EXPECT_TRUE(arrived->atStation);
    EXPECT_EQ(arrived->speed, 0);
    EXPECT_EQ(Fleet::secondsTo(line, d, *arrived, ahead), 0);
    EXPECT_FALSE(Fleet::hasPassed(*arrived, ahead));
    EXPECT_TRUE(Fleet::hasPassed(*arrived, ahead - 1));
}
