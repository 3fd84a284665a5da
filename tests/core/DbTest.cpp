/*
 * Checks Db, the line store kept in a database file under the documents folder, through the rows
 * and version string it leaves behind. The helpers station, line, stop and update build the
 * dictionaries a server update carries, using the server's key names. The fixture loads the test
 * schema into the process-wide store before each test, and apply() counts completion callbacks.
 * Bulk updates either write stations, lines and their stops together or roll all of them back and
 * keep the old version. The last test opens separate store files to show that a damaged file is
 * renamed aside when Db opens it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/Db.h"
#include "kit/foundation/Paths.h"
#include "support/CoreTesting.h"

using kit::Value;

namespace {

// Coordinates are whole micro-degree integers, and original_name repeats name. Test 181 shows blat
// and blng stored as bd_lat and bd_lng, and source stored as type.
Value station(int64_t id, const char* name) {
    return Value::dictionary({{"id", id}, {"name", name}, {"lat", 22543096}, {"lng", 114057865},
                              {"blat", 22549000}, {"blng", 114064000}, {"source", "bus"}, {"original_name", name}});
}

// With no stops given, "stations" is still sent as an empty array. Test 216 shows that an empty
// array leaves the stops a line already has.
Value line(int64_t id, const char* name, kit::Array stations = {}) {
    return Value::dictionary({{"id", id}, {"name", name}, {"dir", 1}, {"start", "科技园"}, {"end", "火车站"},
                              {"price", "2元"}, {"time", "06:30-22:30"}, {"isopen", true}, {"modi_time", 1399000000},
                              {"original_name", name}, {"type", "普通"}, {"company", "巴士集团"},
                              {"stations", Value(std::move(stations))}});
}

// Distance and wait grow with seq: seq 2 gives dist 1600 and tm 240, which come back as distance
// and waittime.
Value stop(int64_t stationId, int seq) {
    return Value::dictionary({{"staid", stationId}, {"seq", seq}, {"dist", seq * 800}, {"tm", seq * 120}});
}

// An update needs both arrays for updateAllData to act at all, as test 150 shows.
Value update(const char* version, kit::Array stations, kit::Array lines) {
    return Value::dictionary(
        {{"lastmodified", version}, {"stations", Value(std::move(stations))}, {"lines", Value(std::move(lines))}});
}

class DbTest : public ::testing::Test {
protected:
    // Runs on the shared store. Tests expect to start with version "0" and no station rows.
    void SetUp() override { db.updateFromSQL(testing_support::lineStoreSchema()); }

    // Runs the update and counts the completions.
    int apply(const Value& u) {
        int completions = 0;
        // A count of 0 means the update was ignored. A count of 1 means it ended, whether it was
        // written or rolled back (see 226).
        db.updateAllData(u, [&] { ++completions; });
        return completions;
    }
    kit::Array rows(const std::string& sql) { return db.selectFromSQL(sql); }

    // Bound to the same object Db::sharedDb() returns everywhere else, so writes here are visible
    // to every other user of the store.
    Db& db = *Db::sharedDb();
};

TEST_F(DbTest, IsOneSharedStoreInTheDocumentsFolder) {
    // What one caller writes, the next reads.
    Db::sharedDb()->setLastModified("20140513");
    EXPECT_EQ(Db::sharedDb()->getLastModified(), "20140513");
    // The path is fixed inside the documents folder, and the file exists once the shared store has
    // been used.
    EXPECT_EQ(Db::filePath(), kit::paths::join(kit::paths::documents(), "qvpm.shenzhen"));
    EXPECT_TRUE(kit::paths::fileExists(Db::filePath()));
}

TEST_F(DbTest, TheVersionIsZeroUntilOneIsStoredAndThenKeptIntact) {
    // A store with no version reports "0", not an empty string.
    EXPECT_EQ(db.getLastModified(), "0");
    // The versions contain a quote, SQL text and an embedded double quote. Each must read back
    // unchanged, and infos must still hold exactly one row, so setting a version replaces the row
    // rather than adding one.
    for (const char* version : {"20140513", "2014-05-13 10:00'00", "1'); DELETE FROM infos; --", "版本\"7\""}) {
        SCOPED_TRACE(version);
        db.setLastModified(version);
        EXPECT_EQ(db.getLastModified(), version);
        EXPECT_EQ(rows("SELECT * FROM infos").size(), 1u);
    }
}

TEST_F(DbTest, PlainSqlRunsInOrderAndFailuresGiveNoRows) {
    // Value(7) is not a string, and the third statement names a missing table. updateFromSQL still
    // returns true and runs the rest in order, so 'a' comes before 'b' by rowid.
    const kit::Array statements = {"INSERT INTO infos VALUES ('a', '1')", Value(7), "INSERT INTO nowhere VALUES (1)",
                                   "INSERT INTO infos VALUES ('b', '2')"};
    EXPECT_TRUE(db.updateFromSQL(statements));
    EXPECT_EQ(rows("SELECT key FROM infos ORDER BY rowid"),
              (kit::Array{Value::dictionary({{"key", "a"}}), Value::dictionary({{"key", "b"}})}));
    // Querying a missing table gives an empty array, not an error.
    EXPECT_TRUE(rows("SELECT * FROM nowhere").empty());
    EXPECT_TRUE(rows("SELECT * FROM stations").empty());
}

TEST_F(DbTest, AnUpdateWithoutBothArraysDoesNothing) {
    db.setLastModified("100");
    // Each case lacks an array, has the wrong type for one of them, or is not a dictionary at all.
    // None of them calls completion or moves the version from "100".
    const Value cases[] = {
        Value::dictionary({{"lastmodified", "200"}, {"lines", Value::array()}}),
        Value::dictionary({{"lastmodified", "200"}, {"stations", Value::array()}}),
        Value::dictionary({{"lastmodified", "200"}, {"stations", "none"}, {"lines", Value::array()}}),
        Value::dictionary({{"lastmodified", "200"}, {"stations", Value::array()}, {"lines", Value::dictionary()}}),
        Value("not an update"),
    };
    for (const auto& u : cases) {
        SCOPED_TRACE(u.toJSON());
        EXPECT_EQ(apply(u), 0);
        EXPECT_EQ(db.getLastModified(), "100");
    }
}

TEST_F(DbTest, EmptyArraysStoreTheNewVersion) {
    db.setLastModified("100");
    // Two empty arrays are a complete update: one completion, and the version becomes "200".
    EXPECT_EQ(apply(update("200", {}, {})), 1);
    EXPECT_EQ(db.getLastModified(), "200");
    // Reading back "0" afterwards makes this store look the same as one that never had a version.
    EXPECT_EQ(apply(Value::dictionary({{"stations", Value::array()}, {"lines", Value::array()}})), 1);
    EXPECT_EQ(db.getLastModified(), "0") << "an update without a version leaves none";
}

TEST_F(DbTest, AnUpdateWritesStationsLinesAndTheirStops) {
    // Larger than 32 bits, so ids, station ids and line ids must keep all 64 bits through every
    // table.
    const int64_t bigId = 5000000001;
    // The id is given as the string "7" and nothing else is set. The station is still stored as id
    // 7, with 0 for numbers and "" for text.
    Value sparse = Value::dictionary({{"id", "7"}});
    EXPECT_EQ(apply(update("300", {station(bigId, "深大北门"), sparse},
                           {line(bigId, "M101", {stop(bigId, 1), stop(7, 2)})})),
              1);

    // Ordered by id, the sparse station 7 comes first. The rows also show the renames: blat to
    // bd_lat, blng to bd_lng, source to type.
    EXPECT_EQ(rows("SELECT * FROM stations ORDER BY id"),
              (kit::Array{Value::dictionary({{"id", 7}, {"name", ""}, {"lat", 0}, {"lng", 0}, {"bd_lat", 0},
                                             {"bd_lng", 0}, {"type", ""}, {"original_name", ""}}),
                          Value::dictionary({{"id", bigId}, {"name", "深大北门"}, {"lat", 22543096},
                                             {"lng", 114057865}, {"bd_lat", 22549000}, {"bd_lng", 114064000},
                                             {"type", "bus"}, {"original_name", "深大北门"}})}));
    // Renames for lines: dir to direction, start and end to start_station and end_station, time to
    // service_time, modi_time to update_at. isopen true is stored as 1.
    EXPECT_EQ(rows("SELECT * FROM lines"), kit::Array{Value::dictionary({{"id", bigId},
                                                                         {"name", "M101"},
                                                                         {"direction", 1},
                                                                         {"start_station", "科技园"},
                                                                         {"end_station", "火车站"},
                                                                         {"price", "2元"},
                                                                         {"service_time", "06:30-22:30"},
                                                                         {"isopen", 1},
                                                                         {"update_at", 1399000000},
                                                                         {"original_name", "M101"},
                                                                         {"type", "普通"},
                                                                         {"company", "巴士集团"}})});
    // Each stop takes line_id from its enclosing line and renames staid, dist and tm. Station 7
    // was sent only as a sparse station, which is enough.
    EXPECT_EQ(
        rows("SELECT * FROM lines_stations ORDER BY seq"),
        (kit::Array{Value::dictionary(
                        {{"line_id", bigId}, {"station_id", bigId}, {"seq", 1}, {"distance", 800}, {"waittime", 120}}),
                    Value::dictionary(
                        {{"line_id", bigId}, {"station_id", 7}, {"seq", 2}, {"distance", 1600}, {"waittime", 240}})}));
    EXPECT_EQ(db.getLastModified(), "300");
}

TEST_F(DbTest, ALaterUpdateReplacesRowsAndKeepsStopsOfLinesSentWithoutThem) {
    apply(update("1", {station(1, "旧名")},
                 {line(10, "1路", {stop(1, 1), stop(2, 2), stop(3, 3)}), line(11, "2路", {stop(1, 1)})}));
    apply(update("2", {station(1, "新名")}, {line(10, "1路", {stop(4, 1)}), line(11, "2路新")}));

    EXPECT_EQ(rows("SELECT id, name FROM stations"), kit::Array{Value::dictionary({{"id", 1}, {"name", "新名"}})});
    EXPECT_EQ(rows("SELECT name FROM lines ORDER BY id"),
              (kit::Array{Value::dictionary({{"name", "1路"}}), Value::dictionary({{"name", "2路新"}})}));
    EXPECT_EQ(rows("SELECT line_id, station_id FROM lines_stations ORDER BY line_id, seq"),
              (kit::Array{Value::dictionary({{"line_id", 10}, {"station_id", 4}}),
                          Value::dictionary({{"line_id", 11}, {"station_id", 1}})}));
}

TEST_F(DbTest, AFailingThirdLineRollsBackEverythingAndKeepsTheOldVersion) {
    apply(update("100", {station(1, "旧名")}, {}));
    const int completions =
        apply(update("200", {station(1, "新名"), station(2, "新站")},
                     {line(10, "1路", {stop(1, 1)}), line(11, "2路"), line(12, "broken"), line(13, "4路")}));
    // Completion fires exactly once even though the update failed, so the count alone does not
    // tell success from failure.
    EXPECT_EQ(completions, 1);
    // Station 1 keeps its old name and station 2 is absent: stations written earlier in the same
    // update were undone as well.
    EXPECT_EQ(rows("SELECT id, name FROM stations"), kit::Array{Value::dictionary({{"id", 1}, {"name", "旧名"}})});
    EXPECT_TRUE(rows("SELECT * FROM lines").empty());
    EXPECT_TRUE(rows("SELECT * FROM lines_stations").empty());
    // The update is fetched again because the version did not move.
    EXPECT_EQ(db.getLastModified(), "100");
    // And the store is usable afterwards: the transaction did end.
    EXPECT_EQ(apply(update("300", {}, {line(12, "3路")})), 1);
    EXPECT_EQ(db.getLastModified(), "300");
}

TEST_F(DbTest, ACollectionIsWrittenAsStationsThenLinesWithReplacingInserts) {
    // The item carries both station and line fields. Real degrees are cut toward zero to
    // micro-degrees: 22.5431239 becomes 22543123, and -114.0579999 becomes -114057999. The string
    // "22.549" is parsed to 22549000.
    const Value item = Value::dictionary({{"id", 3}, {"name", "华强北"}, {"lat", 22.5431239}, {"lng", -114.0579999},
                                          {"bd_lat", "22.549"}, {"bd_lng", 114.064}, {"type", "地铁"},
                                          {"dir", 2}, {"stations", Value::array({stop(3, 1)})}});
    // The non-dictionary entry is skipped. The item appears twice but leaves one row in each
    // table, so a second insert replaces the first.
    db.updateData({item, Value("skipped"), item});
    EXPECT_EQ(rows("SELECT * FROM stations"),
              kit::Array{Value::dictionary({{"id", 3}, {"name", "华强北"}, {"lat", 22543123}, {"lng", -114057999},
                                            {"bd_lat", 22549000}, {"bd_lng", 114064000}, {"type", "地铁"},
                                            {"original_name", ""}})});
    EXPECT_EQ(rows("SELECT id, name, direction FROM lines"),
              kit::Array{Value::dictionary({{"id", 3}, {"name", "华强北"}, {"direction", 2}})});
    EXPECT_EQ(rows("SELECT line_id, station_id, seq FROM lines_stations"),
              kit::Array{Value::dictionary({{"line_id", 3}, {"station_id", 3}, {"seq", 1}})});

    // Degrees beyond any whole micro-degree count are stored at the limit.
    db.updateData({Value::dictionary({{"id", 4}, {"lat", 1e300}, {"lng", -1e300}})});
    EXPECT_EQ(rows("SELECT lat, lng FROM stations WHERE id = 4"),
              kit::Array{Value::dictionary({{"lat", std::numeric_limits<int64_t>::max()},
                                            {"lng", std::numeric_limits<int64_t>::min()}})});
}

TEST_F(DbTest, DeleteAllDataEmptiesTheLinesOnly) {
    apply(update("5", {station(1, "站")}, {line(10, "1路", {stop(1, 1)})}));
    // Only lines is emptied. Stations and the stops of the deleted line stay.
    EXPECT_TRUE(db.deleteAllData());
    EXPECT_TRUE(rows("SELECT * FROM lines").empty());
    EXPECT_EQ(rows("SELECT * FROM stations").size(), 1u);
    EXPECT_EQ(rows("SELECT * FROM lines_stations").size(), 1u);
    db.updateFromSQL({"DROP TABLE lines"});
    // Once the lines table is gone, deleteAllData reports failure by returning false.
    EXPECT_FALSE(db.deleteAllData());
}

TEST_F(DbTest, DictionaryWritersSucceedWithoutWriting) {
    // Both writers return true, yet the station table stays empty.
    EXPECT_TRUE(db.insertDataFromDictionary("stations", station(1, "站")));
    EXPECT_TRUE(db.updateDataFromDictionary("stations", station(1, "站")));
    EXPECT_TRUE(rows("SELECT * FROM stations").empty());
}

// A store file cut short, overwritten or never a database fails every update for good
// unless it is set aside when the store opens; the store then starts as on a fresh
// install. Every case is a file of its own, so the shared store is left alone.
TEST(DbFile, ADamagedFileIsSetAsideAndTheStoreStartsAfresh) {
    const std::string folder = kit::paths::join(kit::paths::temporary(), "line-store");
    const std::string path = kit::paths::join(folder, "qvpm.shenzhen");
    // Clearing the folder first keeps files from an earlier run out of the listings checked at
    // 322.
    kit::paths::removeItem(folder);
    ASSERT_TRUE(kit::paths::createDirectories(folder));
    std::string good;
    {
        // The store lives only in this scope, so it is released before its bytes are read at 291.
        auto db = kit::make<Db>(path);
        db->updateFromSQL(testing_support::lineStoreSchema());
        kit::Array stations;
        // 400 stations make the file larger than 8192 bytes. Cutting it in half, or keeping only
        // the first 4096 bytes, therefore loses whole pages.
        for (int64_t id = 1; id <= 400; ++id) stations.push_back(station(id, "深圳湾公园"));
        db->updateAllData(update("300", std::move(stations), {line(1, "M101", {stop(1, 1), stop(2, 2)})}));
        ASSERT_EQ(db->getLastModified(), "300");
    }
    good = kit::paths::readFile(path).value();
    ASSERT_GT(good.size(), 8192u) << "several pages, so that a cut loses some";
    // A fixed seed makes the random bytes the same on every run.
    std::mt19937 random(8);
    auto randomBytes = [&](size_t n) {
        std::string bytes(n, '\0');
        for (char& b : bytes) b = char(random());
        return bytes;
    };

    // An empty file and the intact copy must open normally. A cut file, random bytes, plain text,
    // and a good first page followed by random bytes must all be set aside.
    struct Case {
        const char* name;
        std::string bytes;
        bool damaged;
    } cases[] = {
        {"intact", good, false},
        {"empty, as SQLite makes it", "", false},
        {"cut in half", good.substr(0, good.size() / 2), true},
        {"cut inside the header", good.substr(0, 60), true},
        {"random bytes", randomBytes(8192), true},
        {"a text", "not a database\n", true},
        {"a good first page, random after it", good.substr(0, 4096) + randomBytes(good.size() - 4096), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::paths::removeItem(folder);
        ASSERT_TRUE(kit::paths::createDirectories(folder));
        // Each case starts from a fresh folder whose only entry is the file under test.
        ASSERT_TRUE(kit::paths::writeFileAtomically(path, c.bytes));

        ::testing::internal::CaptureStderr();
        // Stderr is captured around construction alone, because the damage check and its report
        // happen when the store opens.
        auto db = kit::make<Db>(path);
        const std::string said = ::testing::internal::GetCapturedStderr();
        const std::vector<std::string> files = kit::paths::contentsOfDirectory(folder);
        if (!c.damaged) {
            EXPECT_EQ(files, std::vector<std::string>{"qvpm.shenzhen"});
            EXPECT_EQ(said, "");
            // The empty file opens as a new store with version "0". The intact copy keeps version
            // "300" from the first block.
            EXPECT_EQ(db->getLastModified(), c.bytes.empty() ? "0" : "300");
            continue;
        }
        // The renamed copy sits beside a new store file and has the ".damaged-" prefix. It holds
        // exactly the bytes written, and the report on stderr mentions the damage.
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0], "qvpm.shenzhen");
        EXPECT_TRUE(files[1].starts_with("qvpm.shenzhen.damaged-")) << files[1];
        EXPECT_EQ(kit::paths::readFile(kit::paths::join(folder, files[1])), c.bytes) << "kept as it was";
        EXPECT_NE(said.find("damaged"), std::string::npos) << said;

        // As on a fresh install: no data, and the next update works.
        EXPECT_EQ(db->getLastModified(), "0");
        // The new store gets the schema, as SetUp gives the shared one, before an update can
        // write.
        db->updateFromSQL(testing_support::lineStoreSchema());
        int completions = 0;
        db->updateAllData(update("400", {station(7, "科技园")}, {}), [&] { ++completions; });
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(db->getLastModified(), "400");
        EXPECT_EQ(db->selectFromSQL("SELECT name FROM stations"),
                  kit::Array{Value::dictionary({{"name", "科技园"}})});
    }
    // Removes the folder so the damaged copies do not outlive the test.
    kit::paths::removeItem(folder);
}

}  // namespace
