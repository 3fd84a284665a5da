// The journey planner over the generated city: the timetable it reads, the plans it
// makes and what each policy does with them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "sim/City.h"
#include "sim/Fleet.h"
#include "sim/JourneyPlanner.h"
#include "sim/PlaceIndex.h"
#include "sim/TransitNetwork.h"
#include "support/TransitTesting.h"

using namespace sim;
using testing_support::runsAllDay;

namespace {

using testing_support::kShenzhen;
// Seconds since 1970 of a local time on Friday 2024-05-10 (UTC+8).
constexpr double kMidnight = 1715270400;
// Hours past 23 reach into the next day, so plannerTime(30, 30) is 06:30 on Saturday.
double plannerTime(int hour, int minute = 0) { return kMidnight + hour * 3600 + minute * 60; }
// 10:00 on that Friday, the default departure time for plans.
constexpr double kPlannerMorning = kMidnight + 10 * 3600;

bool ridesRail(const Plan& plan) {
    return std::any_of(plan.rides.begin(), plan.rides.end(), [](const PlannedRide& r) { return r.line->rail; });
}

// The city, network and place index are built once for the whole suite and shared by every Planner
// test, because building them is shared work that the tests do not change.
class Planner : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        city = new City();
        network = new TransitNetwork(*city, kShenzhen);
        places = new PlaceIndex(*city, kShenzhen);
    }
    // Deletes in reverse order of creation, so the city, which the other two were built from, goes
    // last.
    static void TearDownTestSuite() {
        delete places;
        delete network;
        delete city;
    }

    static std::vector<Plan> plan(GeoPoint from, GeoPoint to, int policy = int(Policy::Faster),
                                  double departure = kPlannerMorning) {
        return JourneyPlanner(*network).plan(from, to, departure, policy);
    }

    // Places spread over the city, for checks that hold between any two of them.
    static std::vector<GeoPoint> samplePoints() {
        std::vector<GeoPoint> points;
        // Every 41st place gives a spread of points across the city. The tests below try every
        // ordered pair of them.
        for (size_t i = 0; i < places->places().size(); i += 41) points.push_back(places->places()[i].position);
        return points;
    }

    static City* city;
    static TransitNetwork* network;
    static PlaceIndex* places;
};

City* Planner::city = nullptr;
TransitNetwork* Planner::network = nullptr;
PlaceIndex* Planner::places = nullptr;

}  // namespace

TEST(Timetable, NextDepartureKeepsTheServiceWindowsAndTheHeadway) {
    City city;
    const Line& allDay = *city.line(kShenzhen, "1");     // 06:30-22:30
    const Line& night = *city.line(kShenzhen, "N6");       // 22:30-05:30
    const Line& peak = *city.line(kShenzhen, "高峰专线12");  // 07:00-09:00, 17:30-19:30
    struct Case {
        const char* name;
        const Line& line;
        double asked;
        double expected;
    };
    const double h = allDay.headway, n = night.headway;
    // A night line asked at 01:00 gets the first departure of the previous evening's 22:30 run
    // that comes at least 9000 seconds (2.5 hours) later, rounded up to a whole number of
    // headways.
    const Case cases[] = {
        {"before the first departure", allDay, plannerTime(5), plannerTime(6, 30)},
        {"at a departure", allDay, plannerTime(6, 30), plannerTime(6, 30)},
        {"just after one", allDay, plannerTime(6, 30) + 1, plannerTime(6, 30) + h},
        {"after the last: next morning", allDay, plannerTime(23), plannerTime(30, 30)},
        {"a night line after midnight", night, plannerTime(1), plannerTime(22, 30) - 86400 + n * std::ceil(9000 / n)},
        {"a night line in the evening", night, plannerTime(22), plannerTime(22, 30)},
        {"between a peak line's windows", peak, plannerTime(12), plannerTime(17, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each asked time gets the first departure at or after it, inside one of the line's
        // service windows. A line that has stopped for the day moves to its first departure the
        // next day.
        auto departure = Fleet::nextDeparture(c.line, c.asked);
        ASSERT_TRUE(departure);
        EXPECT_DOUBLE_EQ(*departure, c.expected);
    }
}

TEST(Timetable, TheBusesOnTheRoadKeepIt) {
    City city;
    const Line& line = *city.line(kShenzhen, "1");
    const Direction& d = line.directions[0];
    // The first bus leaving at or after 09:01.
    double departure = *Fleet::nextDeparture(line, plannerTime(9, 1));
    // Half way to the fifth station, the bus that left then is between the fourth and the fifth.
    double when = departure + (Fleet::secondsToStation(line, d, 4) + Fleet::secondsToStation(line, d, 5)) / 2;
    auto buses = Fleet::busesOn(line, d, when);
    // stationIndex 4 is the last station the bus has passed.
    EXPECT_TRUE(std::any_of(buses.begin(), buses.end(), [](const Bus& b) { return b.stationIndex == 4; }));
}

TEST(City, MetroLinesCrossAndLeaveTheBusLinesAlone) {
    City city;
    auto rail = city.railLinesOf(kShenzhen);
    ASSERT_GE(rail.size(), 2u);
    std::vector<std::string> first, second;
    for (const auto& s : rail[0]->directions[0].stations) first.push_back(s.name);
    for (const auto& s : rail[1]->directions[0].stations) second.push_back(s.name);
    EXPECT_TRUE(std::any_of(first.begin(), first.end(),
                            [&](const std::string& n) { return std::find(second.begin(), second.end(), n) != second.end(); }))
        << "no station to change at";
    // Every rail line must be flagged as rail, carry the 地铁 name prefix and have two directions.
    for (const Line* line : rail) {
        EXPECT_TRUE(line->rail);
        EXPECT_TRUE(line->name.starts_with("地铁")) << line->name;
        EXPECT_EQ(line->directions.size(), 2u);
    }
    // The bus API knows no metro line.
    for (const auto& line : city.lines()) EXPECT_FALSE(line.rail) << line.name;
    EXPECT_TRUE(city.search(kShenzhen, "地铁").empty());
}

TEST_F(Planner, EveryPlanIsAWalkRideChainThatKeepsTheTimetable) {
    auto points = samplePoints();
    // Each policy value from 3 to 6 is tried for every ordered pair of sample points.
    for (int policy : {3, 4, 5, 6}) {
        for (GeoPoint from : points) {
            for (GeoPoint to : points) {
                for (const Plan& p : plan(from, to, policy)) {
                    // A plan alternates walk, ride, walk, so it has one more walk than rides. A
                    // plan with no rides is a single walk.
                    ASSERT_EQ(p.walks.size(), p.rides.size() + 1);
                    EXPECT_LE(p.rides.size(), 4u);
                    EXPECT_EQ(p.walks.front().from.lat, from.lat);
                    EXPECT_EQ(p.walks.back().to.lng, to.lng);
                    double now = p.leave;
                    EXPECT_GE(now, kPlannerMorning);
                    for (size_t i = 0; i < p.rides.size(); ++i) {
                        const PlannedRide& r = p.rides[i];
                        const auto& stations = r.direction->stations;
                        // Walk i ends at ride i's boarding station, and walk i + 1 starts at its
                        // alighting station.
                        EXPECT_EQ(p.walks[i].to.lat, stations[size_t(r.board)].position.lat);
                        EXPECT_EQ(p.walks[i + 1].from.lat, stations[size_t(r.alight)].position.lat);
                        EXPECT_LT(r.board, r.alight);
                        // Out and back on one line, or off and on again, is no change.
                        if (i > 0) {
                            EXPECT_NE(r.line, p.rides[i - 1].line) << r.line->name;
                        }
                        // A ride may leave no earlier than the previous arrival plus the walk to
                        // the stop. The 1e-6 margin absorbs rounding in the sums of seconds.
                        EXPECT_GE(r.departure + 1e-6, now + p.walks[i].seconds);
                        EXPECT_GT(r.arrival, r.departure);
                        now = r.arrival;
                    }
                    // With no rides, now is still p.leave, so the check becomes leave plus the
                    // single walk.
                    EXPECT_DOUBLE_EQ(p.arrival, now + p.walks.back().seconds);
                }
            }
        }
    }
}

TEST_F(Planner, TwoPlacesOnOneLineGetADirectPlan) {
    auto [from, to] = testing_support::oneLinePair(*city);
    // FewerTransfers is used so that a one-ride plan ranks first when one exists.
    auto plans = plan(from->position, to->position, int(Policy::FewerTransfers));
    ASSERT_FALSE(plans.empty());
    EXPECT_EQ(plans.front().rides.size(), 1u);
    EXPECT_EQ(plans.front().walks.size(), 2u);
}

TEST_F(Planner, PlacesNoLineJoinsNeedAChange) {
    auto ends = testing_support::changePair(*city);
    ASSERT_TRUE(ends);
    auto plans = plan(ends->first->position, ends->second->position, int(Policy::FewerTransfers));
    ASSERT_FALSE(plans.empty());
    EXPECT_EQ(plans.front().rides.size(), 2u);
    EXPECT_EQ(plans.front().walks.size(), 3u);
}

TEST_F(Planner, TheMetroIsFastestAlongItsLineAndNoSubwayNeverTakesIt) {
    auto [start, end] = testing_support::metroEnds(*city);
    GeoPoint from = start->position, to = end->position;
    auto fastest = plan(from, to, int(Policy::Faster));
    ASSERT_FALSE(fastest.empty());
    EXPECT_TRUE(ridesRail(fastest.front()));
    auto buses = plan(from, to, int(Policy::NoSubway));
    ASSERT_FALSE(buses.empty());
    for (const Plan& p : buses) EXPECT_FALSE(ridesRail(p));
    // Without rail the best arrival must be strictly later, which shows that the metro gave the
    // fastest plan.
    EXPECT_GT(buses.front().arrival, fastest.front().arrival);
}

TEST_F(Planner, EachPolicyOrdersByItsOwnMeasure) {
    auto points = samplePoints();
    int fewerRides = 0, lessWalking = 0;
    double walkedFastest = 0, walkedLess = 0;
    for (GeoPoint from : points) {
        for (GeoPoint to : points) {
            auto fastest = plan(from, to, int(Policy::Faster));
            auto fewest = plan(from, to, int(Policy::FewerTransfers));
            auto walking = plan(from, to, int(Policy::LessWalking));
            // Pairs that no plan connects are skipped; once Faster finds a plan, the other
            // policies must find one too.
            if (fastest.empty()) continue;
            // Faster orders by arrival time and FewerTransfers by the number of rides, each
            // ascending.
            for (size_t i = 1; i < fastest.size(); ++i) EXPECT_GE(fastest[i].arrival, fastest[i - 1].arrival);
            for (size_t i = 1; i < fewest.size(); ++i) EXPECT_GE(fewest[i].rides.size(), fewest[i - 1].rides.size());
            ASSERT_FALSE(fewest.empty());
            EXPECT_LE(fewest.front().rides.size(), fastest.front().rides.size());
            fewerRides += fewest.front().rides.size() < fastest.front().rides.size();
            ASSERT_FALSE(walking.empty());
            walkedFastest += fastest.front().walkingMetres();
            walkedLess += walking.front().walkingMetres();
            // The one-metre margin keeps rounding differences from counting as less walking.
            lessWalking += walking.front().walkingMetres() < fastest.front().walkingMetres() - 1;
        }
    }
    EXPECT_GT(fewerRides, 0);
    EXPECT_GT(lessWalking, 0);
    EXPECT_LT(walkedLess, walkedFastest);
}

TEST_F(Planner, ShortTripsMayBeWalkedAndFarAwayPlacesConnectToNothing) {
    GeoPoint from = places->places()[0].position;
    GeoPoint near{from.lat + 0.003, from.lng};
    auto plans = plan(from, near);
    auto walkOnly = std::find_if(plans.begin(), plans.end(), [](const Plan& p) { return p.rides.empty(); });
    ASSERT_NE(walkOnly, plans.end());
    ASSERT_EQ(walkOnly->walks.size(), 1u);
    // A point 0.003 degrees north must be walked directly: 0.003 × 110574 ≈ 331.7 metres, to
    // within one metre.
    EXPECT_NEAR(walkOnly->walks[0].metres, 0.003 * 110574, 1);

    // A point 0.3 degrees further south is out of walking reach of any stop, so neither direction
    // gets a plan.
    GeoPoint sea{from.lat - 0.3, from.lng};
    EXPECT_TRUE(plan(from, sea).empty());
    EXPECT_TRUE(plan(sea, from).empty());
}
