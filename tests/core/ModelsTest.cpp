/*
 * Checks how Station, Car and SubBus read loosely typed JSON dictionaries, how SubBus turns a
 * bus's state into arrival text and judges service hours, and how SubBus and Station query and
 * build lines from the shared Db. The dictionary tests parse each literal with json() and compare
 * every getter. The arrival and index tests share the ArrivalText fixture, a line of ten stations
 * waiting at index 5. The LineStore fixture loads a schema and a fixed data set into
 * Db::sharedDb() before each store test, so every store test depends on SetUp's updateAllData
 * having run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Car.h"
#include "core/Db.h"
#include "core/Station.h"
#include "core/SubBus.h"
#include "kit/foundation/Value.h"
#include "support/CoreTesting.h"
#include "support/TestWorld.h"
#include "util/TestTime.h"

namespace {

// Parses a test literal into a kit::Value by taking the parse result's value directly; every
// literal in this file is valid JSON.
kit::Value json(std::string_view text) { return kit::Value::parseJSON(text).value(); }

// One input dictionary and the Station fields it should produce; the coordinates are compared with
// EXPECT_DOUBLE_EQ.
struct StationCase {
    const char* json;
    int64_t key;
    std::string name;
    int32_t seq;
    double latitude, longitude;
};

TEST(Models, StationFromJSON) {
    // Reading is lenient. Numbers may arrive as strings, a name given as a number becomes its
    // text, and "3abc" reads as its leading 3. Null values, missing keys or a non-dictionary top
    // level leave zero and empty fields. Coordinates are divided by a million only when both
    // exceed 180, so 22540000 gives 22.54, while a latitude of exactly 180 keeps its partner raw.
    const std::vector<StationCase> cases = {
        {R"({"id":12,"name":"市民中心","seq":3,"lat":22.5,"lng":114.0})", 12, "市民中心", 3, 22.5, 114.0},
        {R"({"id":"12","name":7,"seq":"3abc","lat":"22.54","lng":"114.06"})", 12, "7", 3, 22.54, 114.06},
        {R"({"id":null,"name":null,"seq":null,"lat":null,"lng":null})", 0, "", 0, 0, 0},
        {R"({})", 0, "", 0, 0, 0},
        {R"("市民中心")", 0, "", 0, 0, 0},
        // Both above 180: micro-degrees.
        {R"({"lat":22540000,"lng":114060000})", 0, "", 0, 22.54, 114.06},
        {R"({"lat":"22540000","lng":"114060000"})", 0, "", 0, 22.54, 114.06},
        // Only one above 180: both kept as they are.
        {R"({"lat":22.5,"lng":114060000})", 0, "", 0, 22.5, 114060000},
        {R"({"lat":180,"lng":114060000})", 0, "", 0, 180, 114060000},
        // Ids beyond 32 bits are kept whole.
        {R"({"id":8605150000012})", 8605150000012, "", 0, 0, 0},
    };
    for (const StationCase& c : cases) {
        SCOPED_TRACE(c.json);
        // initWithDict returns a model even for a bare string, and the loop dereferences it
        // without a check.
        const auto station = Station::initWithDict(json(c.json));
        EXPECT_EQ(station->key(), c.key);
        EXPECT_EQ(station->name(), c.name);
        EXPECT_EQ(station->seq(), c.seq);
        EXPECT_DOUBLE_EQ(station->coordinate().latitude, c.latitude);
        EXPECT_DOUBLE_EQ(station->coordinate().longitude, c.longitude);
    }
}

TEST(Models, CarReadsFieldsAndKeepsDefaults) {
    testing_support::TestWorld<> world(1400000123.0);
    // "carid" is a string above 32 bits (4294967297 is 2^32+1) and must come back whole.
    // "stationstate" "2" maps to Car::kStateLeft, and "gpstime" feeds created_at.
    const auto car = Car::initWithDict(json(R"({"carid":"4294967297","name":"粤B12345","stationid":1002,
        "stationstate":"2","lat":22540000,"lng":114060000,"speed":"35.5","distance":820,
        "waittime":"125.7","gpstime":"1400000000"})"));
    EXPECT_EQ(car->key(), 4294967297);
    EXPECT_EQ(car->name(), "粤B12345");
    // number() returns the same plate text as name().
    EXPECT_EQ(car->number(), "粤B12345");
    EXPECT_EQ(car->stationId(), 1002);
    EXPECT_EQ(car->stationState(), Car::kStateLeft);
    // No key in the dictionary sets stationIndex, so it stays 0.
    EXPECT_EQ(car->stationIndex(), 0);
    // A bus's position is never in micro-degrees.
    EXPECT_DOUBLE_EQ(car->coordinate().latitude, 22540000);
    EXPECT_DOUBLE_EQ(car->speed(), 35.5);
    EXPECT_DOUBLE_EQ(car->distance(), 820);
    EXPECT_DOUBLE_EQ(car->waittime(), 125.7);
    EXPECT_DOUBLE_EQ(car->created_at(), 1400000000);

    // With gpstime null, or with an array as input, created_at falls back to the TestWorld clock,
    // 1400000123, rather than to zero.
    for (const char* empty : {R"({"gpstime":null,"carid":null})", "[]"}) {
        const auto fresh = Car::initWithDict(json(empty));
        EXPECT_EQ(fresh->key(), 0);
        EXPECT_EQ(fresh->number(), "");
        EXPECT_DOUBLE_EQ(fresh->created_at(), 1400000123.0) << empty;
    }
}

struct LineCase {
    const char* json;
    int64_t key;
    std::string name;
    bool isOpen;
};

// key() takes "id" when it is a nonzero number and otherwise "sublineid". So
// {"id":0,"sublineid":52} and {"id":"abc",...} both give 52, while an id of 51 wins. name() falls
// back to "line_name" when "name" is empty or null. Among these cases isOpen is true only for 1 or
// "YES". 9007199254740993 is 2^53+1, which a double cannot hold, so the id must be read as an
// integer.
TEST(Models, SubBusKeyNameAndServiceFromJSON) {
    const std::vector<LineCase> cases = {
        {R"({"id":0,"sublineid":52,"name":"1路","isopen":1})", 52, "1路", true},
        {R"({"id":51,"sublineid":52})", 51, "", false},
        {R"({"id":null,"sublineid":"52"})", 52, "", false},
        {R"({"id":"abc","sublineid":"52"})", 52, "", false},
        {R"({"name":"","line_name":"M101","isopen":"YES"})", 0, "M101", true},
        {R"({"name":"2路","line_name":"M101","isopen":"NO"})", 0, "2路", false},
        {R"({"name":null,"line_name":"M101","isopen":null})", 0, "M101", false},
        {R"({"id":9007199254740993})", 9007199254740993, "", false},
        {R"(null)", 0, "", false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.json);
        const auto line = SubBus::initWithDict(json(c.json));
        EXPECT_EQ(line->key(), c.key);
        EXPECT_EQ(line->name(), c.name);
        EXPECT_EQ(line->isOpen(), c.isOpen);
    }
}

TEST(Models, SubBusReadsTheRestOfTheDirection) {
    // Keys for the return direction end in 2: "sublineid2" feeds returnKey and "end_station2"
    // feeds returnEndStation. "start_station" feeds begin_station. A numeric price reads back as
    // the string "2", and the direction string "1" reads as the integer 1.
    const auto line = SubBus::initWithDict(json(R"({"id":51,"sublineid2":"52","end_station2":"火车站",
        "original_name":"1","start_station":"火车站","end_station":"科技园","price":2,
        "service_time":"06:30-22:30","direction":"1","stations":[{"id":1}],"cars":[{"carid":1}]})"));
    EXPECT_EQ(line->returnKey(), 52);
    EXPECT_EQ(line->returnEndStation(), "火车站");
    EXPECT_EQ(line->original_name(), "1");
    EXPECT_EQ(line->begin_station(), "火车站");
    EXPECT_EQ(line->end_station(), "科技园");
    EXPECT_EQ(line->price(), "2");
    EXPECT_EQ(line->service_time(), "06:30-22:30");
    EXPECT_EQ(line->direction(), 1);
    // Stations and buses are the builder's business, not the direction's keys.
    EXPECT_TRUE(line->stations().empty());
    EXPECT_TRUE(line->cars().empty());
    // With no stations built there is no waiting station, and its index stays 0.
    EXPECT_EQ(line->referStation(), nullptr);
    EXPECT_EQ(line->referIndex(), 0);
}

// Keys are told apart by their length first: a key of a field's length, or one letter
// off, is not that field.
TEST(Models, SubBusIgnoresKeysNearItsOwn) {
    // Each key differs from a real one in case, by a trailing character or by its last letter.
    // Only the exact "end_station" is taken, so matching is exact and case-sensitive.
    const auto line = SubBus::initWithDict(json(R"({"ID":5,"iD":6,"nAme":"x","name_":"y","end_stationX":"z",
        "start_statioN":"w","original_namf":"v","price ":"3","sublineid3":7,"line_namE":"u","Direction":1,
        "isOpen":1,"service_timE":"06:00-07:00","end_station":"科技园"})"));
    EXPECT_EQ(line->key(), 0);
    EXPECT_EQ(line->returnKey(), 0);
    EXPECT_EQ(line->name(), "");
    EXPECT_EQ(line->returnEndStation(), "");
    EXPECT_EQ(line->begin_station(), "");
    EXPECT_EQ(line->original_name(), "");
    EXPECT_EQ(line->price(), "");
    EXPECT_EQ(line->service_time(), "");
    EXPECT_EQ(line->direction(), 0);
    EXPECT_FALSE(line->isOpen());
    EXPECT_EQ(line->end_station(), "科技园");
}

TEST(Models, BuildUpGivesOneModelPerElement) {
    // A mixed array: one dictionary, then a number, null, a string and an empty array.
    const kit::Value mixed = json(R"([{"id":7,"carid":7},5,null,"x",[]])");
    const auto stations = Station::buildUpWithValue(mixed);
    const auto cars = Car::buildUpWithValue(mixed);
    const auto lines = SubBus::buildUpWithValue(mixed);
    // Each element yields a model, including elements that are not dictionaries; those come back
    // with key 0.
    ASSERT_EQ(stations.size(), 5u);
    ASSERT_EQ(cars.size(), 5u);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(stations[0]->key(), 7);
    EXPECT_EQ(cars[0]->key(), 7);
    EXPECT_EQ(lines[0]->key(), 7);
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(stations[i]->key(), 0);
        EXPECT_EQ(cars[i]->key(), 0);
        EXPECT_EQ(lines[i]->key(), 0);
    }
    // A top-level value that is not an array, including the string "[]", yields no models at all.
    for (const char* notArray : {R"({"id":7})", "null", "7", R"("[]")"}) {
        EXPECT_TRUE(Station::buildUpWithValue(json(notArray)).empty()) << notArray;
        EXPECT_TRUE(Car::buildUpWithValue(json(notArray)).empty()) << notArray;
        EXPECT_TRUE(SubBus::buildUpWithValue(json(notArray)).empty()) << notArray;
    }
}

// A line of ten stations (ids 1000..1009) waiting at the fifth.
class ArrivalText : public ::testing::Test {
protected:
    // Stations get keys 1000..1009 at positions 0..9. The waiting station is stations[5] with
    // referIndex 5, so in the cases below a bus's stop count is 5 minus its stationIndex.
    void SetUp() override {
        std::vector<std::shared_ptr<Station>> stations;
        for (int i = 0; i < 10; ++i) {
            stations.push_back(std::make_shared<Station>());
            stations.back()->setKey(1000 + i);
        }
        line.setStations(stations);
        line.setReferStation(stations[5]);
        line.setReferIndex(5);
    }

    SubBus line;
};

// One bus state and the text tipFromCar should return for it on the fixture's line.
struct ArrivalCase {
    int64_t key;
    int64_t stationId;
    int32_t stationIndex;
    int32_t stationState;
    double waittime;
    std::string text;
};

TEST_F(ArrivalText, FollowsTheFirstRuleThatHolds) {
    // The rules apply in order. Key 0 means not yet departed. A bus past index 5, or at 1005 in
    // state 2, has passed. At 1005 in state 1 it has arrived. At index 5 under another id, or one
    // stop away in state 2 with under 60 seconds left, it is about to arrive. Otherwise the text
    // gives 5 minus stationIndex stops and the wait in minutes and seconds: 125 gives 2分5秒, 120
    // drops the zero seconds, 0.5 truncates, -30 clamps to 0秒, and 1e300 still yields finite
    // digits.
    const std::vector<ArrivalCase> cases = {
        {0, 1005, 5, 1, 0, "还没发车"},
        {0, 1009, 9, 2, 30, "还没发车"},
        {7, 1006, 6, 1, 0, "已经过站"},
        {7, 1005, 5, 2, 0, "已经过站"},
        {7, 1005, 5, 1, 0, "已经到站"},
        // At the waiting station's index with another id, not leaving.
        {7, 1099, 5, 1, 0, "即将到站，请做好准备"},
        {7, 1004, 4, 2, 59, "即将到站，请做好准备"},
        {7, 1004, 4, 2, 60, "还有1站,约1分"},
        {7, 1004, 4, 1, 59, "还有1站,约59秒"},
        {7, 1002, 2, 1, 125, "还有3站,约2分5秒"},
        {7, 1002, 2, 1, 120, "还有3站,约2分"},
        {7, 1002, 2, 1, 0.5, "还有3站,约0秒"},
        {7, 1002, 2, 1, -30, "还有3站,约0秒"},
        {7, 1002, 2, 1, 1e300, "还有3站,约1000000000000000分40秒"},
    };
    for (const ArrivalCase& c : cases) {
        // A fresh Car for each case, so no setting carries over from the previous case.
        Car car;
        car.setKey(c.key);
        car.setStationId(c.stationId);
        car.setStationIndex(c.stationIndex);
        car.setStationState(c.stationState);
        car.setWaittime(c.waittime);
        EXPECT_EQ(line.tipFromCar(car), c.text) << c.stationIndex << " " << c.waittime;
    }
}

TEST_F(ArrivalText, WithoutWaitingStationABusAtStationZeroHasArrived) {
    // With referStation cleared but referIndex still 5, a started bus at index 2, with its station
    // id and state left at their defaults, gets the arrived text instead of a stop count.
    line.setReferStation(nullptr);
    Car car;
    car.setKey(7);
    car.setStationIndex(2);
    EXPECT_EQ(line.tipFromCar(car), "已经到站");
}

TEST_F(ArrivalText, StationIndexIsTheFirstMatch) {
    // The result is the position of the first station with that key. An unknown key and key 0 both
    // give 0, the same as a match at the first station.
    EXPECT_EQ(line.calculateIndexFromStationKey(1007), 7);
    EXPECT_EQ(line.calculateIndexFromStationKey(4242), 0);
    EXPECT_EQ(line.calculateIndexFromStationKey(0), 0);
    auto stations = line.stations();
    // A duplicate of station 1003 appended at the end does not move its index from 3, because the
    // search stops at the first match.
    stations.push_back(stations[3]);
    line.setStations(stations);
    EXPECT_EQ(line.calculateIndexFromStationKey(1003), 3);
    // An empty station list also gives 0.
    line.setStations({});
    EXPECT_EQ(line.calculateIndexFromStationKey(1003), 0);
}

struct ServiceCase {
    const char* serviceTime;
    const char* time;
    int expected;
};

TEST(Models, ServiceHoursOnTheClockTime) {
    // comparService returns -1 before the first range's start, 0 within it and 1 after its end.
    // Each clock time is taken at :30 seconds, so with a 22:00 end, 22:10:30 still counts as in
    // service while 22:11:30 is after. A range ending after midnight counts only up to midnight,
    // so 00:10 is before the start. Empty text, one-piece or three-piece text, and text with only
    // non-clock ranges all count as in service. Ranges split on commas, pieces split on "-", and
    // spaces are trimmed.
    const std::vector<ServiceCase> cases = {
        {"06:00-22:00", "05:59", -1},
        {"06:00-22:00", "06:00", 0},
        {"06:00-22:00", "22:05", 0},
        {"06:00-22:00", "22:10", 0},
        {"06:00-22:00", "22:11", 1},
        // Past midnight only the evening part counts.
        {"06:30-00:30", "23:50", 0},
        {"06:30-00:30", "00:10", -1},
        {"06:30-00:30", "06:29", -1},
        {"", "03:00", 0},
        {"06:00", "03:00", 0},
        {"06:00-12:00-18:00", "03:00", 0},
        // The first range with two pieces decides.
        {"06:00-09:00,17:00-20:00", "18:00", 1},
        {"全天,06:00-09:00", "05:00", -1},
        // Not clock times: skipped.
        {"早-晚,06:00-09:00", "05:00", -1},
        {"早-晚", "05:00", 0},
        {" 06:00 - 22:00 ", "22:11", 1},
    };
    // Two dates, one of them the last day of the year, show that only the clock time matters.
    for (const char* day : {"2014-05-13", "2014-12-31"}) {
        for (const ServiceCase& c : cases) {
            SubBus line;
            line.setService_time(c.serviceTime);
            const kit::TimeInterval date = localTime(std::string(day) + " " + c.time + ":30");
            EXPECT_EQ(line.comparService(date), c.expected) << c.serviceTime << " at " << day << " " << c.time;
            // isService is true exactly when comparService gives 0.
            EXPECT_EQ(line.isService(date), c.expected == 0);
        }
    }
}

TEST(Models, DescriptionShowsAFareOnlyWhenThereIsOne) {
    // The description is "首末班", the service time and a space. The fare text follows only for 2 and
    // 2.5 among these cases; zero, 0.5, an empty price and a non-numeric price leave just the
    // trailing space.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"2", "首末班06:30-22:30 全程2元"},
        {"2.5", "首末班06:30-22:30 全程2.5元"},
        {"0", "首末班06:30-22:30 "},
        {"0.5", "首末班06:30-22:30 "},
        {"", "首末班06:30-22:30 "},
        {"免费", "首末班06:30-22:30 "},
    };
    for (const auto& [price, text] : cases) {
        SubBus line;
        line.setService_time("06:30-22:30");
        line.setPrice(price);
        EXPECT_EQ(line.description(), text) << price;
    }
}

// --- The local line store ----------------------------------------------------------

// Line 1路 both ways (51 out, 52 back), M101 (open, once called 101路), the closed 101路
// and the closed 3路, over five stations.
class LineStore : public ::testing::Test {
protected:
    // Loads the schema, then five stations 100..104 with micro-degree coordinates 22540000+i*1000,
    // which puts station 103 at 22.543. updateAllData receives all stations and lines in one
    // dictionary together with "lastmodified".
    void SetUp() override {
        db.updateFromSQL(testing_support::lineStoreSchema());
        kit::Array stations;
        for (int i = 0; i < 5; ++i)
            stations.push_back(kit::Value::dictionary({{"id", 100 + i},
                                                       {"name", kNames[i]},
                                                       {"blat", 22540000 + i * 1000},
                                                       {"blng", 114060000 + i * 1000}}));
        kit::Array lines = {
            line(51, "1路", 0, "", true, {100, 101, 102, 103}),
            line(52, "1路", 1, "", true, {103, 102, 101, 100}),
            line(60, "M101", 0, "101路", true, {104, 100}),
            line(61, "101路", 0, "", false, {100, 104}),
            line(70, "3路", 0, "", false, {}),
        };
        db.updateAllData(kit::Value::dictionary(
            {{"lastmodified", "1"}, {"stations", kit::Value(stations)}, {"lines", kit::Value(lines)}}));
    }

    // Builds one line dictionary in the store's format. Stops carry "staid" and their order in
    // "seq", and "end" names the last stop's station. modi_time is 1400000000 plus the id, so each
    // update_at can be traced back to its line.
    static kit::Value line(int64_t id, const char* name, int direction, const char* originalName, bool open,
                           const std::vector<int>& stationIds) {
        kit::Array stops;
        for (size_t i = 0; i < stationIds.size(); ++i)
            stops.push_back(kit::Value::dictionary({{"staid", stationIds[i]}, {"seq", int(i)}}));
        return kit::Value::dictionary({{"id", id},
                                       {"name", name},
                                       {"dir", direction},
                                       {"end", stationIds.empty() ? "" : kNames[stationIds.back() - 100]},
                                       {"time", "06:30-22:30"},
                                       {"isopen", open},
                                       {"modi_time", 1400000000 + id},
                                       {"original_name", originalName},
                                       {"stations", kit::Value(stops)}});
    }

    // Collects line keys in the order returned, so the expectations check order as well as
    // membership.
    static std::vector<int64_t> keys(const std::vector<std::shared_ptr<SubBus>>& lines) {
        std::vector<int64_t> found;
        for (const auto& line : lines) found.push_back(line->key());
        return found;
    }

    static constexpr const char* kNames[] = {"科技园", "深大", "桃园", "大新", "南头"};
    // Every test in this fixture uses the shared Db singleton that SetUp filled.
    Db& db = *Db::sharedDb();
};

TEST_F(LineStore, ListsNamesAndOpenLines) {
    EXPECT_EQ(SubBus::dataFromDb(), (std::vector<std::string>{"1路", "M101"}));
    EXPECT_EQ(Station::allStations(), (std::vector<std::string>{"南头", "大新", "桃园", "深大", "科技园"}));
    // The closed 101路 comes with the open line that used to carry its name.
    const auto open = SubBus::allOpenLines();
    EXPECT_EQ(keys(open), (std::vector<int64_t>{61, 51, 52, 60}));
    EXPECT_EQ(open[1]->update_at(), 1400000051);
    EXPECT_EQ(open[1]->service_time(), "06:30-22:30");
    EXPECT_TRUE(open[1]->isOpen());
    EXPECT_FALSE(open[0]->isOpen());
}

TEST_F(LineStore, BuildsADirectionWithStationsReturnAndWaitingStation) {
    // Builds 52 at (22.542, 114.062), the exact position of station 102. The stations come in this
    // direction's order, 103..100. The return direction is 51, whose last stop, 103, is 大新. The
    // waiting station is 102, at index 1 of this direction.
    const auto line = SubBus::buildWithIDAndCoordinate(52, {22.5420, 114.0620});
    ASSERT_TRUE(line);
    EXPECT_EQ(line->name(), "1路");
    EXPECT_EQ(line->direction(), 1);
    ASSERT_EQ(line->stations().size(), 4u);
    EXPECT_EQ(line->stations()[0]->key(), 103);
    EXPECT_EQ(line->stations()[3]->name(), "科技园");
    EXPECT_DOUBLE_EQ(line->stations()[0]->coordinate().latitude, 22.543);
    EXPECT_EQ(line->returnKey(), 51);
    EXPECT_EQ(line->returnEndStation(), "大新");
    ASSERT_TRUE(line->referStation());
    EXPECT_EQ(line->referStation()->key(), 102);
    EXPECT_EQ(line->referIndex(), 1);

    const auto oneWay = SubBus::buildWithIDAndCoordinate(60, {22.5440, 114.0640});
    ASSERT_TRUE(oneWay);
    EXPECT_EQ(oneWay->returnKey(), 0);
    EXPECT_EQ(oneWay->referIndex(), 0);
    // Without stations there is no waiting station to choose.
    const auto empty = SubBus::buildWithIDAndCoordinate(70, {22.5440, 114.0640});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->referStation(), nullptr);
    // An id the store does not hold gives nullptr rather than an empty line.
    EXPECT_EQ(SubBus::buildWithIDAndCoordinate(99, {22.5440, 114.0640}), nullptr);
}

TEST_F(LineStore, FindsByNameOrOriginalNameIgnoringCase) {
    EXPECT_EQ(keys(SubBus::buildFromWhere("m101")), (std::vector<int64_t>{60}));
    const auto both = SubBus::buildFromWhere("101路");
    EXPECT_EQ(keys(both), (std::vector<int64_t>{61, 60}));
    EXPECT_EQ(both[1]->stations().size(), 2u);
    // buildRecently looks up lines by the calling model's name, which gives both directions of 1路.
    EXPECT_EQ(keys(SubBus::initWithDict(json(R"({"name":"1路"})"))->buildRecently()), (std::vector<int64_t>{51, 52}));
    // A quote in a name stays part of the name.
    EXPECT_TRUE(SubBus::buildFromWhere("1路' OR '1'='1").empty());
}

TEST_F(LineStore, DeletingADirectionTakesItsStationsAlong) {
    SubBus::deleteWithID(52);
    EXPECT_EQ(SubBus::buildWithIDAndCoordinate(52, {}), nullptr);
    SubBus gone;
    gone.setKey(52);
    gone.buildStationsFromDb();
    EXPECT_TRUE(gone.stations().empty());
    const auto other = SubBus::buildWithIDAndCoordinate(51, {});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->stations().size(), 4u);
    EXPECT_EQ(other->returnKey(), 0);
}

}  // namespace
