/*
 * Checks that the GTFS reader turns clock texts and dates into numbers, loads each table of a feed
 * from CSV or JSON files, and rejects malformed input with a gtfs::Error that names the file and
 * the line or row. Each test builds a fresh GtfsFixture folder, may overwrite one table, and then
 * calls gtfs::load on that folder. In the loaded feed, a trip reaches its stops through a slice of
 * the flat stopTimes vector given by firstStopTime and stopTimeCount, and each stop time points
 * into stops by index. The parameterised suite runs the same checks on both file formats, and a
 * last group checks that gtfs::merge joins two feeds on their shared stop ids.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "sim/GtfsFeed.h"
#include "GtfsFixture.h"

using namespace sim;
namespace fs = std::filesystem;

namespace {

using testing_support::GtfsFixture;

// Finds a trip by its GTFS id with a linear scan and throws when no trip has that id, so a missing
// trip fails the test loudly instead of reading a dangling reference.
const gtfs::Trip& tripNamed(const gtfs::Feed& feed, const std::string& id) {
    for (const auto& t : feed.trips)
        if (t.id == id) return t;
    throw std::runtime_error("no trip " + id);
}

// Reads the trip's slice of stopTimes, from firstStopTime for stopTimeCount entries, and maps each
// stop index back to its stop id, so the tests can compare stop order as plain strings.
std::vector<std::string> stopIdsOf(const gtfs::Feed& feed, const gtfs::Trip& trip) {
    std::vector<std::string> ids;
    for (uint32_t i = 0; i < trip.stopTimeCount; ++i) ids.push_back(feed.stops[feed.stopTimes[trip.firstStopTime + i].stop].id);
    return ids;
}

// Seconds since the start of the service day; hours may pass 24, so at(25, 10) is 90600 for a trip
// that runs after midnight.
int32_t at(int h, int m, int s = 0) { return h * 3600 + m * 60 + s; }

// The parameter selects the file format: false loads the CSV tables and true loads their JSON
// export.
class GtfsFormats : public testing::TestWithParam<bool> {};

}  // namespace

// Hours take one to three digits and may exceed 24, minutes and seconds take exactly two digits
// from 00 to 59, and any other text gives -1. That includes an empty text, a trailing space, a
// missing seconds field and four-digit hours.
TEST(GtfsTimes, ClockTextsAsSecondsOfTheServiceDay) {
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"00:00:00", 0},         {"7:05:09", at(7, 5, 9)},     {"07:05:09", at(7, 5, 9)},
        {"24:00:00", at(24, 0)}, {"25:10:00", at(25, 10)},     {"123:00:00", at(123, 0)},
        {"7:5:00", -1},          {"12:60:00", -1},             {"12:00:60", -1},
        {"", -1},                {"ab:cd:ef", -1},             {"-1:00:00", -1},
        {"12:00", -1},           {"12:00:00 ", -1},            {"1234:00:00", -1},
    };
    for (const auto& [text, seconds] : cases) EXPECT_EQ(gtfs::parseTime(text), seconds) << text;
}

// parseDate counts days from 1970-01-01 and gives an empty result for an invalid date. For
// example, 2024-02-29 is 71 days before 2024-05-10 (1 + 31 + 30 + 9), so it gives 19853 - 71 =
// 19782.
TEST(GtfsTimes, DatesAsDaysAndWeekdays) {
    EXPECT_EQ(gtfs::parseDate("19700101"), 0);
    EXPECT_EQ(gtfs::parseDate("20240510"), 19853);
    EXPECT_EQ(gtfs::parseDate("20240229"), 19782);
    // 2023 is not a leap year, month 13 and day 00 do not exist, and the other texts have the
    // wrong length, separators or a trailing character.
    for (const char* bad : {"20230229", "20241301", "20240500", "2024051", "2024-05-10", "19000229x"})
        EXPECT_FALSE(gtfs::parseDate(bad)) << bad;
    // Day 0 giving 3 for a Thursday means Monday is 0.
    EXPECT_EQ(gtfs::weekdayOf(0), 3);      // a Thursday
    EXPECT_EQ(gtfs::weekdayOf(19853), 4);  // 2024-05-10, a Friday
    // Day -1 is the Wednesday before; the weekday wraps correctly below zero rather than going
    // negative.
    EXPECT_EQ(gtfs::weekdayOf(-1), 2);
}

TEST_P(GtfsFormats, ReadsEveryTableOfTheFeed) {
    GtfsFixture fixture(GetParam() ? GtfsFixture::Json : GtfsFixture::Csv);
    const gtfs::Feed feed = gtfs::load(fixture.folder());

    ASSERT_EQ(feed.agencies.size(), 1u);
    EXPECT_EQ(feed.agencies[0].timezone, "America/New_York");
    ASSERT_EQ(feed.stops.size(), 7u);
    EXPECT_EQ(feed.stops[1].name, "Main St, North");
    EXPECT_DOUBLE_EQ(feed.stops[0].position.lat, 40.70);
    EXPECT_DOUBLE_EQ(feed.stops[0].position.lng, -73.80);
    ASSERT_EQ(feed.routes.size(), 2u);
    EXPECT_EQ(feed.routes[1].shortName, "L1");
    EXPECT_EQ(feed.routes[1].longName, "Loop \"Round\" Line");

    // A-out-0800 shows how S3, which has empty times in the fixture, gets its time from its
    // neighbours.
    const auto& out = tripNamed(feed, "A-out-0800");
    EXPECT_EQ(stopIdsOf(feed, out), (std::vector<std::string>{"S1", "S2", "S3", "S4"}));
    EXPECT_EQ(out.direction, 0);
    EXPECT_EQ(feed.stopTimes[out.firstStopTime].departure, at(8, 0));
    // The stop without times lies halfway between its timed neighbours.
    EXPECT_EQ(feed.stopTimes[out.firstStopTime + 2].arrival, at(8, 7, 30));
    EXPECT_EQ(feed.stopTimes[out.firstStopTime + 3].arrival, at(8, 10));
    EXPECT_EQ(tripNamed(feed, "A-back-0830").direction, 1);

    // Stop times come in sequence order whatever the rows' order.
    const auto& late = tripNamed(feed, "A-out-2450");
    EXPECT_EQ(stopIdsOf(feed, late), (std::vector<std::string>{"S1", "S2", "S3", "S4"}));
    EXPECT_EQ(feed.stopTimes[late.firstStopTime].departure, at(24, 50));
    EXPECT_EQ(feed.stopTimes[late.firstStopTime + 3].arrival, at(25, 10));

    const auto& loop = tripNamed(feed, "L-0900");
    EXPECT_EQ(stopIdsOf(feed, loop), (std::vector<std::string>{"S5", "S6", "S7", "S5"}));
    // A trip whose shape_id is empty gets shape -1; any other value indexes feed.shapes.
    EXPECT_EQ(loop.shape, -1);

    ASSERT_GE(out.shape, 0);
    const auto& shape = feed.shapes[size_t(out.shape)].points;
    ASSERT_EQ(shape.size(), 5u);
    // The fixture's shape rows come with sequences 1, 3, 2, 5, 4, so point 1 is the sequence 2
    // row.
    EXPECT_DOUBLE_EQ(shape[1].lat, 40.705);  // sorted by sequence, not by row
    EXPECT_DOUBLE_EQ(shape[4].lat, 40.72);
    // Five trips have four stops and the express has three, so the feed holds 23 stop times.
    EXPECT_EQ(feed.stopTimes.size(), 4u * 5 + 3);
    const auto& express = tripNamed(feed, "A-express-0830");
    // The express's S2 row has pickup_type 0 and drop_off_type 1, and its S4 row has pickup_type
    // 1. Empty type fields, as on A-out-0800, set neither flag.
    EXPECT_TRUE(feed.stopTimes[express.firstStopTime + 1].noDropOff);
    EXPECT_FALSE(feed.stopTimes[express.firstStopTime + 1].noPickup);
    EXPECT_TRUE(feed.stopTimes[express.firstStopTime + 2].noPickup);
    EXPECT_FALSE(feed.stopTimes[out.firstStopTime + 1].noDropOff);
}

TEST_P(GtfsFormats, ServicesRunByWeekdayWithTheirExceptions) {
    GtfsFixture fixture(GetParam() ? GtfsFixture::Json : GtfsFixture::Csv);
    const gtfs::Feed feed = gtfs::load(fixture.folder());
    auto service = [&](const std::string& id) -> const gtfs::Service& {
        for (const auto& s : feed.services)
            if (s.id == id) return s;
        throw std::runtime_error("no service " + id);
    };
    // 2024-05-10 is a Friday, and 2024-05-27 is the Monday the fixture's calendar_dates removes
    // from WK and adds to WE.
    const int32_t friday = *gtfs::parseDate("20240510"), saturday = friday + 1, holiday = *gtfs::parseDate("20240527");
    struct Case {
        const char* service;
        int32_t day;
        bool runs;
    };
    const std::vector<Case> cases = {
        {"WK", friday, true},       {"WK", saturday, false},      {"WE", saturday, true},
        {"WE", friday, false},      {"WK", holiday, false},       {"WE", holiday, true},  // Memorial Day
        {"WK", friday - 365, false},                                                     // before start_date
        {"EXTRA", friday, false},   {"EXTRA", *gtfs::parseDate("20240601"), true},     // calendar_dates only
    };
    for (const auto& c : cases) EXPECT_EQ(service(c.service).runsOn(c.day), c.runs) << c.service << " " << c.day;
}

// testing::Bool() runs each GtfsFormats test with false and true, and the name generator labels
// the runs Csv and Json.
INSTANTIATE_TEST_SUITE_P(CsvAndJson, GtfsFormats, testing::Bool(),
                         [](const auto& info) { return info.param ? "Json" : "Csv"; });

TEST(GtfsErrors, AMalformedFileNamesItsFileAndRow) {
    struct Case {
        GtfsFixture::Format format;
        std::string table;
        std::string text;
        std::string error;
    };
    // Each stop_times case replaces the fixture's table, so it refers only to trips and stops that
    // the other default tables define.
    const std::string stopTimesHeader = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n";
    const std::vector<Case> cases = {
        {GtfsFixture::Csv, "stop_times", stopTimesHeader + "A-out-0800,08:00:00,08:00:00,S1,1\nA-out-0800,25:61:00,,S2,2\n",
         "stop_times.txt, line 3: arrival_time \"25:61:00\" is not a time (HH:MM:SS)"},
        {GtfsFixture::Csv, "stop_times", stopTimesHeader + "A-out-0800,08:00:00,08:00:00,S9,1\n",
         "stop_times.txt, line 2: stop_id \"S9\" is not in stops"},
        {GtfsFixture::Csv, "stop_times", stopTimesHeader + "A-out-0800,08:00:00,08:00:00,S1,1\nA-out-0800,08:05:00,08:05:00,S2,1\n",
         "stop_times.txt: trip \"A-out-0800\" has stop_sequence 1 twice"},
        {GtfsFixture::Csv, "stop_times", stopTimesHeader + "A-out-0800,08:00:00,08:00:00,S1,1\nA-out-0800,,,S2,2\n",
         "stop_times.txt: trip \"A-out-0800\" has no time at its first or last stop"},
        {GtfsFixture::Csv, "stop_times", stopTimesHeader + "A-out-0800,08:10:00,08:10:00,S1,1\nA-out-0800,08:00:00,08:00:00,S2,2\n",
         "stop_times.txt: trip \"A-out-0800\" goes back in time"},
        {GtfsFixture::Csv, "stop_times", stopTimesHeader.substr(0, stopTimesHeader.size() - 1) + ",pickup_type\n" +
                                             "A-out-0800,08:00:00,08:00:00,S1,1,4\n",
         "stop_times.txt, line 2: pickup_type \"4\" is not 0, 1, 2 or 3"},
        {GtfsFixture::Csv, "stops", "stop_id,stop_name,stop_lat,stop_lon\nS1,One,40.7,-73.8\nS2,Two,40.7\n",
         "stops.txt, line 3: the row has 3 fields, the header 4"},
        {GtfsFixture::Csv, "stops", "stop_id,stop_name,stop_lat,stop_lon\nS1,One,north,-73.8\n",
         "stops.txt, line 2: stop_lat \"north\" is not a coordinate"},
        {GtfsFixture::Csv, "stops", "stop_id,stop_name,stop_lat,stop_lon\nS1,\"One\nand,40.7,-73.8\n",
         "stops.txt, line 2: a quoted field is not closed before the end of the file"},
        {GtfsFixture::Csv, "stops", "stop_id,stop_name,stop_lat,stop_lon\nS1,\"A\nB\",40.7,-73.8\nS1,x,40.7,-73.8\n",
         "stops.txt, line 4: stop_id \"S1\" comes twice"},
        {GtfsFixture::Csv, "stops", "stop_id,stop_name,stop_lat,stop_lon\nS1,One\"s,40.7,-73.8\n",
         "stops.txt, line 2: a quote in the middle of an unquoted field"},
        {GtfsFixture::Csv, "stops", "", "stops.txt, line 1: the file is empty: it has no header"},
        {GtfsFixture::Csv, "trips", "route_id,service_id,trip_id\nZ,WK,t1\n", "trips.txt, line 2: route_id \"Z\" is not in routes"},
        {GtfsFixture::Csv, "trips", "route_id,service_id,trip_id,direction_id\nA,WK,t1,2\n",
         "trips.txt, line 2: direction_id \"2\" is not 0 or 1"},
        {GtfsFixture::Csv, "calendar_dates", "service_id,date,exception_type\nWK,20240527,3\n",
         "calendar_dates.txt, line 2: exception_type \"3\" is not 1 or 2"},
        {GtfsFixture::Csv, "calendar", "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\n"
                                       "WK,1,1,1,1,1,0,0,20240230,20241231\n",
         "calendar.txt, line 2: start_date \"20240230\" is not a date (YYYYMMDD)"},
        {GtfsFixture::Csv, "routes", "route_id,route_short_name,route_long_name\nA,A1,\n",
         "routes.txt, line 2: route_type is missing"},
        {GtfsFixture::Csv, "stop_times", "", "stop_times.txt, line 1: the file is empty"},
        {GtfsFixture::Json, "stop_times",
         "[\n{\"trip_id\":\"A-out-0800\",\"arrival_time\":\"08:00:00\",\"departure_time\":\"08:00:00\",\"stop_id\":\"S1\","
         "\"stop_sequence\":\"1\"},\n{\"trip_id\":{\"id\":1}}\n]",
         "stop_times.json, row 2: a value is an object or an array"},
        {GtfsFixture::Json, "stop_times",
         "[\n{\"trip_id\":\"A-out-0800\",\"arrival_time\":\"08:00:00\",\"departure_time\":\"08:00:00\",\"stop_id\":\"S1\","
         "\"stop_sequence\":\"1\"},\n{\"trip_id\":\"A-out-0800\",\"arrival_",
         "stop_times.json, row 2: a string is not closed before the end of the file"},
        {GtfsFixture::Json, "stop_times",
         "[{\"trip_id\":\"A-out-0800\",\"arrival_time\":\"08:00:00\",\"departure_time\":\"08:00:00\",\"stop_id\":\"S1\","
         "\"stop_sequence\":\"1\"}",
         "stop_times.json, row 1: the file ends before the array is closed"},
        {GtfsFixture::Json, "stops", "{\"stop_id\": \"S1\"}", "stops.json, row 0: the file is not a JSON array"},
        {GtfsFixture::Json, "stops", "[{\"stop_id\": \"S1\" \"stop_name\": \"x\"}]",
         "stops.json, row 1: a value is not followed by ',' or '}'"},
        {GtfsFixture::Json, "stops", "[{\"stop_id\":\"S1\",\"stop_name\":\"\\ud800\",\"stop_lat\":40,\"stop_lon\":-73}]",
         "stops.json, row 1: a lone surrogate in a \\u escape"},
        {GtfsFixture::Json, "stops", "[{\"stop_id\":\"S1\",\"stop_name\":\"x\",\"stop_lat\":forty,\"stop_lon\":-73}]",
         "stops.json, row 1: a value is not JSON: forty"},
        {GtfsFixture::Json, "stops", "[{\"stop_id\":\"S1\",\"stop_name\":\"x\",\"stop_lat\":40,\"stop_lon\":-73}] x",
         "stops.json, row 1: text after the end of the array"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh fixture, so exactly one table differs from the valid defaults and
        // the error can come only from that text.
        GtfsFixture fixture(c.format);
        fixture.write(c.table, c.text);
        try {
            // Success is a failure here: the case must end in the catch block with a gtfs::Error.
            gtfs::load(fixture.folder());
            ADD_FAILURE() << "no error for " << c.table << ":\n" << c.text;
        } catch (const gtfs::Error& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(c.error)) << e.what() << "\nexpected: " << c.error;
        }
    }
}

TEST(GtfsErrors, MissingTablesAndOverlongRows) {
    GtfsFixture fixture(GtfsFixture::Csv);
    // Calendar, shapes and trips are all removed, yet the message must name trips. That shows the
    // first two are optional.
    fs::remove(fixture.folder() / "calendar.txt");
    fs::remove(fixture.folder() / "shapes.txt");
    fs::remove(fixture.folder() / "trips.txt");
    try {
        gtfs::load(fixture.folder());
        ADD_FAILURE() << "a feed without trips loaded";
    } catch (const gtfs::Error& e) {
        // Calendar and shapes may be left out; trips may not.
        EXPECT_TRUE(std::string(e.what()).starts_with("trips.txt: the feed in")) << e.what();
    }
    // A folder that does not exist also raises gtfs::Error, not a filesystem exception.
    EXPECT_THROW(gtfs::load(fixture.folder() / "nowhere"), gtfs::Error);

    // A row is read only up to its bound, however long the field.
    GtfsFixture longRow(GtfsFixture::Csv);
    // The quoted name has 2 << 20 = 2,097,152 characters, so the loader must give up inside the
    // field while the quote is still open.
    longRow.write("stops", "stop_id,stop_name,stop_lat,stop_lon\nS1,\"" + std::string(2 << 20, 'x') + "\",40.7,-73.8\n");
    try {
        gtfs::load(longRow.folder());
        ADD_FAILURE() << "an overlong row loaded";
    } catch (const gtfs::Error& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("stops.txt, line 2: the row is longer than")) << e.what();
    }
}

// Builds one CSV feed and one JSON feed, where the JSON feed keeps its default routes and
// calendars but has its own stops, one trip and two stop times.
TEST(GtfsMerge, TheFeedsOfACitysOperatorsShareTheirStops) {
    GtfsFixture csv(GtfsFixture::Csv);
    GtfsFixture other(GtfsFixture::Json);
    // The other operator calls at S4 and at a stop of its own.
    other.write("stops", "[{\"stop_id\":\"S4\",\"stop_name\":\"Terminal\",\"stop_lat\":\"40.72\",\"stop_lon\":\"-73.80\"},"
                         "{\"stop_id\":\"X1\",\"stop_name\":\"Airport\",\"stop_lat\":\"40.65\",\"stop_lon\":\"-73.78\"}]");
    other.write("trips", "[{\"route_id\":\"A\",\"service_id\":\"WE\",\"trip_id\":\"X-1\"}]");
    other.write("stop_times", "[{\"trip_id\":\"X-1\",\"arrival_time\":\"10:00:00\",\"departure_time\":\"10:00:00\","
                              "\"stop_id\":\"X1\",\"stop_sequence\":\"1\"},"
                              "{\"trip_id\":\"X-1\",\"arrival_time\":\"10:20:00\",\"departure_time\":\"10:20:00\","
                              "\"stop_id\":\"S4\",\"stop_sequence\":\"2\"}]");
    std::vector<gtfs::Feed> feeds;
    feeds.push_back(gtfs::load(csv.folder()));
    feeds.push_back(gtfs::load(other.folder()));
    // The feeds are moved in, and the merged feed's indices are checked below against its own
    // vectors.
    const gtfs::Feed all = gtfs::merge(std::move(feeds));
    // Seven stops come from the first feed, and the second adds only X1, because its S4 has the
    // same id as an existing stop and is shared.
    EXPECT_EQ(all.stops.size(), 8u);
    // Routes are not joined by id: each feed's A and L are kept, giving 2 + 2 = 4.
    EXPECT_EQ(all.routes.size(), 4u);
    const auto& trip = tripNamed(all, "X-1");
    EXPECT_EQ(stopIdsOf(all, trip), (std::vector<std::string>{"X1", "S4"}));
    EXPECT_EQ(all.routes[trip.route].shortName, "A1");
    EXPECT_EQ(all.services[trip.service].id, "WE");
    EXPECT_EQ(trip.route, 2u);  // the second feed's own route A, not the first's
    // The first feed's loop still reads S5, S6, S7, S5 after the merge, so its stop indices were
    // not shifted by the second feed's stops.
    EXPECT_EQ(stopIdsOf(all, tripNamed(all, "L-0900")), (std::vector<std::string>{"S5", "S6", "S7", "S5"}));
}

TEST(GtfsJson, EscapesBecomeUtf8AndValuesNeedNotBeStrings) {
    GtfsFixture fixture(GtfsFixture::Json);
    fixture.write("stops", "[ {\"stop_id\":\"S1\",\"stop_name\":\"Caf\\u00e9 \\\"Bus\\\" \\ud83d\\ude8c\\/\\u5e7f\","
                           "\"stop_lat\":40.7,\"stop_lon\":-73.8e0,\"zone_id\":null,\"wheelchair\":true} ]");
    // An empty array is a valid table with no rows.
    fixture.write("stop_times", "[]");
    const gtfs::Feed feed = gtfs::load(fixture.folder());
    ASSERT_EQ(feed.stops.size(), 1u);
    EXPECT_EQ(feed.stops[0].name, "Café \"Bus\" \xF0\x9F\x9A\x8C/广");
    EXPECT_DOUBLE_EQ(feed.stops[0].position.lng, -73.8);
    EXPECT_TRUE(feed.stopTimes.empty());
}
