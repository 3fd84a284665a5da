/*
 * Maps the server's dictionaries onto rows of the four tables through fixed column lists and row
 * builders. Two handles serve one file. db_ is used only by deleteAllData, and queue_ runs every
 * other operation. The constructor checks the file and sets it aside if damaged before either
 * handle opens. updateAllData passes an update through writeUpdate inside one transaction.
 */
#include "core/Db.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>

#include "kit/foundation/Paths.h"
#include "util/DictionaryHelpers.h"

using kit::Value;
using kit::services::Database;

namespace {

// Statements of the queue wait this long for another connection's lock.
constexpr double kQueueBusyTimeout = 5;

// Each row builder below must return exactly as many values as these lists have placeholders (8,
// 12 and 5), in the same order.
const std::string kStationColumns =
    "stations (id, name, lat, lng, bd_lat, bd_lng, type, original_name) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
const std::string kLineColumns =
    "lines (id, name, direction, start_station, end_station, price, service_time, isopen, update_at, "
    "original_name, type, company) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const std::string kLineStationColumns =
    "lines_stations (line_id, station_id, seq, distance, waittime) VALUES (?, ?, ?, ?, ?)";

// Missing keys give 0 and "", so every column always gets a value.
int64_t integer(const Value& dict, std::string_view key) { return getLongLongValueValueForKey(dict, key, 0); }
Value text(const Value& dict, std::string_view key) { return getStringValueForKey(dict, key, ""); }
// Degrees kept as whole micro-degrees, the fraction cut off. A value no position can
// have still gives a number (saturated) rather than an undefined conversion.
int64_t microDegrees(const Value& dict, std::string_view key) {
    // For example, 22.5 is stored as 22500000.
    return Value(getDoubleValueForKey(dict, key, 0) * 1000000).asInt64();
}

// The values in the order of kStationColumns, kLineColumns and kLineStationColumns.
std::vector<Value> stationFromUpdate(const Value& s) {
    // The incremental update already sends whole micro-degrees and names the type "source". In
    // contrast, stationFromCollection converts degrees and reads "type".
    return {integer(s, "id"),   text(s, "name"),    integer(s, "lat"), integer(s, "lng"),
            integer(s, "blat"), integer(s, "blng"), text(s, "source"), text(s, "original_name")};
}

std::vector<Value> stationFromCollection(const Value& s) {
    return {integer(s, "id"), text(s, "name"), microDegrees(s, "lat"), microDegrees(s, "lng"),
            microDegrees(s, "bd_lat"), microDegrees(s, "bd_lng"), text(s, "type"), text(s, "original_name")};
}

std::vector<Value> lineRow(const Value& l) {
    // Server keys are renamed: "dir" becomes direction, "start"/"end" become the end stations,
    // "time" becomes service_time and "modi_time" becomes update_at. A missing "isopen" is stored
    // as false.
    return {integer(l, "id"), text(l, "name"), integer(l, "dir"), text(l, "start"), text(l, "end"),
            text(l, "price"), text(l, "time"), getBoolValueForKey(l, "isopen", false), integer(l, "modi_time"),
            text(l, "original_name"), text(l, "type"), text(l, "company")};
}

std::vector<Value> lineStationRow(int64_t lineId, const Value& e) {
    // The line id comes from the enclosing line; each entry supplies only staid, seq, dist and tm.
    return {lineId, integer(e, "staid"), integer(e, "seq"), integer(e, "dist"), integer(e, "tm")};
}

const kit::Array& lineStations(const Value& line) { return line["stations"].asArray(); }

bool writeVersion(Database& db, const Value& version) {
    // Deleting before inserting leaves a single 'lastdate' row even if several existed.
    return db.executeUpdate("DELETE FROM infos WHERE key = 'lastdate'") &&
           db.executeUpdate("INSERT INTO infos(key,value) VALUES('lastdate',?)", {version});
}

// Stops at the first statement that fails.
bool writeUpdate(Database& db, const Value& update) {
    // The version is written first. It lies inside the caller's transaction, so any later failure
    // rolls it back as well.
    if (!writeVersion(db, getStringValueForKey(update, "lastmodified", Value()))) return false;
    for (const Value& s : update["stations"].asArray()) {
        // Deleting and then inserting by id replaces a station whole.
        if (!db.executeUpdate("DELETE FROM stations WHERE id = ?", {integer(s, "id")}) ||
            !db.executeUpdate("INSERT INTO " + kStationColumns, stationFromUpdate(s)))
            return false;
    }
    for (const Value& l : update["lines"].asArray()) {
        const int64_t id = integer(l, "id");
        if (!db.executeUpdate("DELETE FROM lines WHERE id = ?", {id}) ||
            !db.executeUpdate("INSERT INTO " + kLineColumns, lineRow(l)))
            return false;
        // A line sent without stations keeps the ones it has.
        if (lineStations(l).empty()) continue;
        // The line's old station list is removed entirely, so entries missing from the update do
        // not survive.
        if (!db.executeUpdate("DELETE FROM lines_stations WHERE line_id = ?", {id})) return false;
        for (const Value& e : lineStations(l))
            if (!db.executeUpdate("INSERT INTO " + kLineStationColumns, lineStationRow(id, e))) return false;
    }
    return true;
}

void setAsideIfDamaged(const std::string& path) {
    if (!kit::paths::fileExists(path)) return;
    Database check;
    // The damage is reported below, once, instead of as a failed statement.
    check.setLogsErrors(false);
    // A file that cannot be opened for the check is left where it is.
    if (!check.open(path)) return;
    const Database::Integrity integrity = check.checkIntegrity();
    // The check connection is closed before the file is moved.
    check.close();
    // Only the Damaged outcome moves the file; every other result keeps it.
    if (integrity != Database::Integrity::Damaged) return;
    const std::optional<std::string> aside = kit::paths::moveAside(path, "damaged");
    if (!aside) {
        std::fprintf(stderr, "Db: %s is damaged and cannot be moved aside (%s)\n", path.c_str(), std::strerror(errno));
        return;
    }
    std::fprintf(stderr, "Db: %s is damaged, moved to %s; starting empty\n", path.c_str(), aside->c_str());
}

}  // namespace

std::shared_ptr<Db> Db::sharedDb() {
    // Created once, on first call, by a function-local static.
    static const auto shared = kit::make<Db>();
    return shared;
}

std::string Db::filePath() { return kit::paths::join(kit::paths::documents(), "qvpm.shenzhen"); }

Db::Db(const std::string& path) {
    // This must run before the queue and db_ open, so that both open the fresh path rather than
    // the damaged file.
    setAsideIfDamaged(path);
    queue_ = std::make_unique<kit::services::DatabaseQueue>(path);
    db_.setLogsErrors(true);
    // The direct handle waits 10 for a lock, while queue statements wait kQueueBusyTimeout.
    db_.setBusyRetryTimeout(10);
    db_.setShouldCacheStatements(true);
    db_.open(path);
}

Db::~Db() {
    db_.close();
    queue_->close();
}

kit::Array Db::selectFromSQL(const std::string& sql) {
    kit::Array rows;
    queue_->inDatabase([&](Database& db) {
        db.setBusyRetryTimeout(kQueueBusyTimeout);
        // Rows are moved out of the query result into the array the caller receives.
        std::vector<kit::Value> found = db.executeQuery(sql);
        rows.assign(std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    });
    return rows;
}

bool Db::updateFromSQL(const kit::Array& statements) {
    queue_->inDatabase([&](Database& db) {
        db.setBusyRetryTimeout(kQueueBusyTimeout);
        for (const Value& statement : statements)
            if (statement.isString()) db.executeUpdate(statement.asString());
    });
    // Failed statements are not reported, and entries that are not strings are skipped.
    return true;
}

void Db::updateAllData(const Value& update, std::function<void()> block) {
    if (!update["lines"].isArray() || !update["stations"].isArray()) return;
    // writeUpdate stops at the first failing statement. Its false result sets rollback, which
    // undoes everything, the version included.
    queue_->inTransaction([&](Database& db, bool& rollback) {
        db.setLogsErrors(true);
        db.setBusyRetryTimeout(kQueueBusyTimeout);
        rollback = !writeUpdate(db, update);
    });
    // The block runs only after inTransaction has returned.
    if (block) block();
}

void Db::updateAllData(const Value& update) { updateAllData(update, nullptr); }

void Db::updateData(const kit::Array& collection) {
    queue_->inDatabase([&](Database& db) {
        db.setBusyRetryTimeout(kQueueBusyTimeout);
        // Each executeUpdate result is ignored. A failing row does not stop the others, and
        // nothing is rolled back.
        for (const Value& s : collection)
            if (s.isDictionary())
                db.executeUpdate("INSERT OR REPLACE INTO " + kStationColumns, stationFromCollection(s));
        for (const Value& l : collection) {
            if (!l.isDictionary()) continue;
            db.executeUpdate("INSERT OR REPLACE INTO " + kLineColumns, lineRow(l));
            for (const Value& e : lineStations(l))
                db.executeUpdate("INSERT OR REPLACE INTO " + kLineStationColumns, lineStationRow(integer(l, "id"), e));
        }
    });
}

std::string Db::getLastModified() {
    // If several version rows exist, the last one returned is used.
    const kit::Array rows = selectFromSQL("select value from infos where key = 'lastdate' ");
    if (rows.empty()) return "0";
    // A row without "value" gives "0".
    return getStringValueForKey(rows.back(), "value", "0").description();
}

void Db::setLastModified(const std::string& version) {
    // The delete and the insert commit together or not at all.
    queue_->inTransaction([&](Database& db, bool& rollback) { rollback = !writeVersion(db, version); });
}

// This runs on db_, outside the queue, and only the lines table is emptied.
bool Db::deleteAllData() { return db_.executeUpdate("delete from lines"); }

bool Db::insertDataFromDictionary(std::string_view, const Value&) { return true; }

bool Db::updateDataFromDictionary(std::string_view, const Value&) { return true; }
