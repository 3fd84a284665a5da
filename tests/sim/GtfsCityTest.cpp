#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "GtfsFixture.h"
#include "sim/City.h"
#include "sim/Fleet.h"
#include "sim/GtfsFeed.h"
#include "sim/JourneyPlanner.h"
#include "sim/TransitNetwork.h"

using namespace sim;

namespace {

constexpr const char* kCode = "tt";
// Friday 2024-05-10 00:00 in New York (EDT, UTC-4), in seconds since 1970.
constexpr double kFridayMidnight = 1715313600;
double friday(int h, int m, int s = 0) { return kFridayMidnight + h * 3600 + m * 60 + s; }

class GtfsCity : public testing::Test {
protected:
    static void SetUpTestSuite() {
        testing_support::GtfsFixture fixture(testing_support::GtfsFixture::Csv);
        city_ = new City(City::kDefaultSeed, gtfs::load(fixture.folder()), "Testville", kCode);
    }
    static void TearDownTestSuite() {
        delete city_;
        city_ = nullptr;
    }
    const City& city() const { return *city_; }
    const Line& line(const char* name) const {
        const Line* l = city().line(kCode, name);
        if (!l) throw std::runtime_error(std::string("no line ") + name);
        return *l;
    }
    std::vector<std::string> names(const Direction& d) const {
        std::vector<std::string> n;
        for (const auto& s : d.stations) n.push_back(s.name);
        return n;
    }

    static City* city_;
};

City* GtfsCity::city_ = nullptr;

}  // namespace

TEST_F(GtfsCity, LinesDirectionsAndStationsComeFromRoutesTripsAndStops) {
    const CityInfo* info = city().cityByCode(kCode);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, "Testville");
    EXPECT_TRUE(info->timetabled);
    // The generated cities stay as they were, the timetabled one comes after them.
    EXPECT_EQ(city().linesOf("860515").size(), City().linesOf("860515").size());
    EXPECT_EQ(&city().nearestCity({40.71, -73.79}), info);

    const Line& a = line("A1");
    ASSERT_EQ(a.directions.size(), 2u);
    EXPECT_EQ(a.directions[0].direction, 0);
    EXPECT_EQ(names(a.directions[0]), (std::vector<std::string>{"First Av", "Main St, North", "Third Av", "Terminal"}));
    EXPECT_EQ(names(a.directions[1]), (std::vector<std::string>{"Terminal", "Third Av", "Main St, North", "First Av"}));
    // The way out follows its shape (a bend west of the street), the way back its stops.
    EXPECT_EQ(a.directions[0].track.size(), 5u);
    EXPECT_EQ(a.directions[1].track.size(), 4u);
    EXPECT_GT(a.directions[0].length(), a.directions[1].length());
    for (const auto& d : a.directions)
        EXPECT_TRUE(std::is_sorted(d.stationOffsets.begin(), d.stationOffsets.end()));
    // Weekday trips from 08:00 to the one after midnight, which ends at 01:10.
    EXPECT_EQ(a.serviceTime, "08:00-01:10");

    const Line& loop = line("L1");
    ASSERT_EQ(loop.directions.size(), 1u);
    EXPECT_EQ(names(loop.directions[0]), (std::vector<std::string>{"Loop Sq", "Park", "Hill", "Loop Sq"}));
    EXPECT_GT(loop.directions[0].stationOffsets.back(), loop.directions[0].stationOffsets[2]);
    EXPECT_EQ(city().stopsOf(kCode).size(), 7u);
    EXPECT_TRUE(city().stopsOf("860515").empty());
}

TEST_F(GtfsCity, BusesAreWhereTheirTripsAreAtTheTime) {
    const Line& a = line("A1");
    const Direction& out = a.directions[0];
    struct Case {
        const char* when;
        double t;
        size_t buses;
        int station;  // of the first bus
        bool atStation;
        double share;  // of the way from that station to the next
    };
    const std::vector<Case> cases = {
        {"before the first trip", friday(7, 59), 0, 0, false, 0},
        {"halfway to the second stop", friday(8, 2, 30), 1, 0, false, 0.5},
        {"a fifth of the way on, after the untimed stop", friday(8, 8), 1, 2, false, 0.2},
        {"at the terminal it has left the road", friday(8, 10), 0, 0, false, 0},
        // The trip that leaves at 24:50 on Friday's service is on the road on Saturday.
        {"after midnight", friday(25, 0), 1, 1, false, (25 * 60 - (24 * 60 + 58)) / 5.0},
        // Saturday's night has no weekday service behind it.
        {"the night after", friday(24 + 25, 0), 0, 0, false, 0},
        // Memorial Day: the weekday service does not run.
        {"on a holiday", friday(17 * 24 + 8, 2, 30), 0, 0, false, 0},
    };
    for (const auto& c : cases) {
        auto buses = Fleet::busesOn(a, out, c.t);
        ASSERT_EQ(buses.size(), c.buses) << c.when;
        if (buses.empty()) continue;
        const Bus& bus = buses.front();
        EXPECT_EQ(bus.stationIndex, c.station) << c.when;
        EXPECT_EQ(bus.atStation, c.atStation) << c.when;
        size_t i = size_t(c.station);
        double expected = out.stationOffsets[i] + c.share * (out.stationOffsets[i + 1] - out.stationOffsets[i]);
        EXPECT_NEAR(bus.offset, expected, 0.5) << c.when;
    }

    // Standing at a stop until the trip's departure from it.
    auto standing = Fleet::busesOn(a, a.directions[1], friday(8, 36, 45));
    ASSERT_EQ(standing.size(), 1u);
    EXPECT_EQ(standing[0].stationIndex, 2);
    EXPECT_TRUE(standing[0].atStation);

    // The loop runs on Memorial Day, the weekend's service.
    EXPECT_EQ(Fleet::busesOn(line("L1"), line("L1").directions[0], friday(17 * 24 + 9, 6)).size(), 1u);
}

TEST_F(GtfsCity, ArrivalsAtAStationFollowTheTimetable) {
    const Line& a = line("A1");
    const Direction& out = a.directions[0];
    // At 08:02:30 the 08:00 trip reaches the terminal at 08:10.
    EXPECT_EQ(Fleet::nextArrival(a, out, 3, friday(8, 2, 30)), 450);
    // It has passed the first stop, and the 09:00 has not left yet.
    EXPECT_FALSE(Fleet::nextArrival(a, out, 0, friday(8, 2, 30)));
    auto buses = Fleet::busesOn(a, out, friday(9, 7));
    ASSERT_EQ(buses.size(), 1u);
    EXPECT_EQ(Fleet::secondsTo(a, out, buses[0], 3), 300);
    EXPECT_EQ(Fleet::secondsTo(a, out, buses[0], 1), 0);
}

TEST_F(GtfsCity, TheJourneyPlannerRidesTheTripsOfTheServiceDay) {
    TransitNetwork network(city(), kCode);
    JourneyPlanner planner(network);
    const GeoPoint first{40.70, -73.80}, terminal{40.72, -73.80};
    struct Case {
        const char* when;
        double leave;
        double departure, arrival;  // of the one ride
    };
    const std::vector<Case> cases = {
        {"the next trip in the morning", friday(8, 31), friday(9, 0), friday(9, 12)},
        // The express that lets riders off at the terminal only.
        {"the express", friday(8, 20), friday(8, 30), friday(8, 40)},
        {"the trip after midnight", friday(23, 0), friday(24, 50), friday(25, 10)},
    };
    for (const auto& c : cases) {
        auto plans = planner.plan(first, terminal, c.leave, int(Policy::Faster));
        ASSERT_EQ(plans.size(), 1u) << c.when;
        auto ride = plans.begin();
        ASSERT_EQ(ride->rides.size(), 1u) << c.when;
        EXPECT_EQ(ride->rides[0].line->name, "A1");
        EXPECT_EQ(ride->rides[0].departure, c.departure) << c.when;
        EXPECT_EQ(ride->rides[0].arrival, c.arrival) << c.when;
    }
    // The express would be there first, but a rider cannot get off it at S2: walking is
    // the plan (the next trip that lets riders off comes too late to be one).
    auto toSecond = planner.plan(first, {40.71, -73.80}, friday(8, 20), int(Policy::Faster));
    ASSERT_FALSE(toSecond.empty());
    for (const Plan& p : toSecond) EXPECT_TRUE(p.rides.empty()) << p.rides.front().departure;
    // On Saturday morning the next weekday trip is Monday's, past the days searched,
    // and the trip is too long to walk.
    EXPECT_TRUE(planner.plan(first, terminal, friday(26, 0), int(Policy::Faster)).empty());
}

TEST(RiderPosition, TheMapPlatformsShiftComesOffOutsideChinaOnly) {
    // A stop on Queens Blvd (WGS-84, as published) and where the application, which
    // shifts every device position to BD-09, says a rider standing there is.
    const GeoPoint stop{40.726715, -73.853724}, sent{40.732930895, -73.847119581};
    const GeoPoint rider = riderPosition(sent);
    EXPECT_NEAR(rider.lat, stop.lat, 2e-6);
    EXPECT_NEAR(rider.lng, stop.lng, 2e-6);
    // The generated cities keep the map platform's coordinates.
    const GeoPoint shenzhen{22.5431, 114.0579};
    EXPECT_EQ(riderPosition(shenzhen).lat, shenzhen.lat);
    EXPECT_EQ(riderPosition(shenzhen).lng, shenzhen.lng);
}
