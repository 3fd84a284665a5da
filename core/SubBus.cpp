#include "core/SubBus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#include "core/Db.h"
#include "core/LocationManager.h"
#include "core/PublicDevice.h"
#include "kit/foundation/Text.h"
#include "util/DateHelpers.h"
#include "util/DictionaryHelpers.h"
#include "util/Model.h"
#include "util/ObjectHelpers.h"

namespace {

constexpr const char* kArriving = "即将到站，请做好准备";
// Closing time is printed as the last departure; buses still run a little after it.
constexpr kit::TimeInterval kServiceGrace = 600;

// A reply may carry any number of seconds; cut it to a whole count that cannot overflow.
int64_t wholeSeconds(double seconds) {
    if (std::isnan(seconds)) return 0;
    constexpr double kLimit = 1e15;
    return int64_t(std::clamp(seconds, -kLimit, kLimit));
}

}  // namespace

std::string SubBus::waitText(double waittime) {
    const int64_t minutes = wholeSeconds(waittime / 60);
    const int64_t seconds = wholeSeconds(waittime) % 60;
    std::string text;
    if (minutes >= 1) text += kit::text::format("%lld分", static_cast<long long>(minutes));
    if (seconds >= 1) text += kit::text::format("%lld秒", static_cast<long long>(seconds));
    return text.empty() ? "0秒" : text;
}

namespace {

std::optional<kit::TimeInterval> timeOfDay(std::string_view text) {
    return dateFromString(kit::text::trim(text), "HH:mm");
}

Db& lineStore() { return *Db::sharedDb(); }

// The store takes plain SQL, so texts are written into the statement, quoted so that
// no name can end it.
std::string sqlText(std::string_view text) { return "'" + kit::text::replaceAll(text, "'", "''") + "'"; }

// The direction with its stations and its opposite; nullptr when the store has none.
std::shared_ptr<SubBus> storedLine(int64_t key) {
    auto found = SubBus::dataFromSQL("SELECT * FROM lines WHERE id = " + std::to_string(key));
    if (found.empty()) return nullptr;
    found.front()->buildStationsFromDb();
    found.front()->buildReturnLine();
    return found.front();
}

}  // namespace

namespace {

enum Field { Id, SublineId, SublineId2, EndStation2, Name, LineName, OriginalName, StartStation, EndStation, Price,
             ServiceTime, IsOpen, Direction, FieldCount };

// Whether a key of the length of `name` is `name`: a comparison of fixed length, which
// the compiler writes out instead of calling memcmp.
template <size_t N>
bool is(std::string_view key, const char (&name)[N]) {
    return std::memcmp(key.data(), name, N - 1) == 0;
}

// The field a key of a line direction fills, or FieldCount. Told apart by length first,
// so a key is compared with at most three names; a reply has thousands of directions.
Field fieldOf(std::string_view key) {
    switch (key.size()) {
        case 2: return is(key, "id") ? Id : FieldCount;
        case 4: return is(key, "name") ? Name : FieldCount;
        case 5: return is(key, "price") ? Price : FieldCount;
        case 6: return is(key, "isopen") ? IsOpen : FieldCount;
        case 9:
            return is(key, "direction") ? Direction
                   : is(key, "sublineid") ? SublineId
                   : is(key, "line_name") ? LineName
                                          : FieldCount;
        case 10: return is(key, "sublineid2") ? SublineId2 : FieldCount;
        case 11: return is(key, "end_station") ? EndStation : FieldCount;
        case 12: return is(key, "service_time") ? ServiceTime : is(key, "end_station2") ? EndStation2 : FieldCount;
        case 13: return is(key, "start_station") ? StartStation : is(key, "original_name") ? OriginalName : FieldCount;
        default: return FieldCount;
    }
}

// textFromValue's rule, written into the field itself: a text is copied into the
// field's own buffer, not built aside and moved in.
void readText(std::string& field, const kit::Value* value) {
    if (!value || value->isNull()) return;
    if (value->isString()) field = value->asString();
    else field = textFromValue(value);
}

}  // namespace

std::shared_ptr<SubBus> SubBus::initWithDict(const kit::Value& dict) {
    auto line = std::make_shared<SubBus>();
    if (!dict.isDictionary()) return line;
    // One pass over the members; a dictionary holds each key once.
    std::array<const kit::Value*, FieldCount + 1> found{};
    for (const auto& [key, value] : dict.asDictionary()) found[fieldOf(key)] = &value;
    line->key_ = longLongFromValue(found[Id], line->key_);
    if (line->key_ == 0) line->key_ = longLongFromValue(found[SublineId], line->key_);
    line->returnKey_ = longLongFromValue(found[SublineId2], line->returnKey_);
    readText(line->returnEndStation_, found[EndStation2]);
    readText(line->name_, found[Name]);
    if (line->name_.empty()) readText(line->name_, found[LineName]);
    readText(line->original_name_, found[OriginalName]);
    readText(line->begin_station_, found[StartStation]);
    readText(line->end_station_, found[EndStation]);
    readText(line->price_, found[Price]);
    readText(line->service_time_, found[ServiceTime]);
    line->isOpen_ = boolFromValue(found[IsOpen], line->isOpen_);
    line->direction_ = intFromValue(found[Direction], line->direction_);
    return line;
}

std::vector<std::shared_ptr<SubBus>> SubBus::buildUpWithValue(const kit::Value& value) {
    return ::buildUpWithValue<SubBus>(value);
}

bool SubBus::isExceedStation(const Car& car) const {
    const int64_t ahead = int64_t(referIndex_) - car.stationIndex();
    return ahead < 0 || (ahead == 0 && car.stationState() == Car::kStateLeft);
}

std::string SubBus::tipFromCar(const Car& car) const {
    if (car.key() == 0) return "还没发车";
    if (isExceedStation(car)) return "已经过站";
    // Without a waiting station its key reads as 0.
    if (car.stationId() == (referStation_ ? referStation_->key() : 0)) return "已经到站";
    const int64_t ahead = int64_t(referIndex_) - car.stationIndex();
    const bool left = car.stationState() == Car::kStateLeft;
    if ((ahead == 1 && left && car.waittime() < 60.0) || (ahead == 0 && !left)) return kArriving;
    return kit::text::format("还有%lld站,约", static_cast<long long>(std::max<int64_t>(ahead, 0))) +
           waitText(car.waittime());
}

std::string SubBus::description() const {
    const bool hasFare = !price_.empty() && kit::text::longLongValue(price_) != 0;
    return "首末班" + service_time_ + " " + (hasFare ? "全程" + price_ + "元" : std::string());
}

bool SubBus::isService(kit::TimeInterval date) const { return comparService(date) == 0; }

int SubBus::comparService(kit::TimeInterval date) const {
    // Every time is read on the parser's reference day, so only the clock time counts.
    const auto now = timeOfDay(stringFromDate(date, "HH:mm"));
    for (const std::string& range : kit::text::split(service_time_, ",")) {
        const std::vector<std::string> pieces = kit::text::split(range, "-");
        if (pieces.size() != 2) continue;
        const auto begin = timeOfDay(pieces[0]);
        auto end = timeOfDay(pieces[1]);
        // A range that is not two clock times says nothing about the hours.
        if (!now || !begin || !end) continue;
        *end += kServiceGrace;
        if (*end <= *begin) end = dateAfterDay(*end, 1);
        if (*now < *begin) return -1;
        return *now > *end ? 1 : 0;
    }
    return 0;
}

int32_t SubBus::calculateIndexFromStationKey(int64_t stationKey) const {
    if (stationKey == 0) return 0;
    return std::max(indexOfStationKey(stationKey), 0);
}

int32_t SubBus::indexOfStationKey(int64_t stationKey) const {
    if (stationIndexes_.empty() && !stations_.empty()) {
        stationIndexes_.reserve(stations_.size());
        for (size_t i = 0; i < stations_.size(); ++i)
            if (stations_[i]) stationIndexes_.try_emplace(stations_[i]->key(), int32_t(i));
    }
    const auto found = stationIndexes_.find(stationKey);
    return found == stationIndexes_.end() ? -1 : found->second;
}

std::vector<std::string> SubBus::dataFromDb() {
    std::vector<std::string> names;
    const kit::Array rows = lineStore().selectFromSQL("SELECT DISTINCT name FROM lines WHERE isopen = 1 ORDER BY name");
    for (const kit::Value& row : rows) names.push_back(stringValueFromValue(row["name"]));
    return names;
}

std::vector<std::shared_ptr<SubBus>> SubBus::dataFromSQL(const std::string& sql) {
    const kit::Value rows(lineStore().selectFromSQL(sql));
    // The rows carry the reply's keys; only the version is the store's own.
    auto lines = buildUpWithValue(rows);
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i]->update_at_ = getLongLongValueValueForKey(rows[i], "update_at", 0);
    return lines;
}

std::vector<std::shared_ptr<SubBus>> SubBus::allOpenLines() {
    return dataFromSQL(
        "SELECT * FROM lines WHERE isopen = 1 OR name IN (SELECT original_name FROM lines WHERE isopen = 1) "
        "ORDER BY name, direction");
}

void SubBus::deleteWithID(int64_t key) {
    const std::string id = std::to_string(key);
    lineStore().updateFromSQL({kit::Value("DELETE FROM lines WHERE id = " + id),
                               kit::Value("DELETE FROM lines_stations WHERE line_id = " + id)});
}

std::shared_ptr<SubBus> SubBus::buildWithIDAndCoordinate(int64_t key, kit::Coordinate2D coordinate) {
    auto line = storedLine(key);
    if (line) line->buildReferStation(coordinate);
    return line;
}

std::shared_ptr<SubBus> SubBus::buildWithID(int64_t key) {
    const std::optional<kit::Location>& here = LocationManager::sharedManager()->location();
    if (!here) return storedLine(key);
    return buildWithIDAndCoordinate(key, Public::baiduCoorForWgs84(here->coordinate()));
}

std::vector<std::shared_ptr<SubBus>> SubBus::buildFromWhere(std::string_view name) {
    const std::string quoted = sqlText(name);
    auto lines = dataFromSQL("SELECT * FROM lines WHERE name = " + quoted + " COLLATE NOCASE OR original_name = " +
                             quoted + " COLLATE NOCASE ORDER BY name, direction");
    for (const auto& line : lines) line->buildStationsFromDb();
    return lines;
}

std::vector<std::shared_ptr<SubBus>> SubBus::buildRecently() const { return buildFromWhere(name_); }

void SubBus::buildReferStation(kit::Coordinate2D coordinate) {
    if (stations_.empty()) return;
    const kit::Location here(coordinate.latitude, coordinate.longitude);
    auto distance = [&](const std::shared_ptr<Station>& station) {
        const kit::Coordinate2D at = station->coordinate();
        return here.distanceFromLocation(kit::Location(at.latitude, at.longitude));
    };
    const auto nearest = std::min_element(stations_.begin(), stations_.end(),
                                          [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
    referStation_ = *nearest;
    referIndex_ = int32_t(nearest - stations_.begin());
}

void SubBus::buildStationsFromDb() {
    stationIndexes_.clear();
    stations_ = Station::buildUpWithValue(kit::Value(lineStore().selectFromSQL(
        "SELECT s.id, s.name, ls.seq, s.bd_lat AS lat, s.bd_lng AS lng FROM lines_stations ls "
        "JOIN stations s ON s.id = ls.station_id WHERE ls.line_id = " +
        std::to_string(key_) + " ORDER BY ls.seq")));
}

void SubBus::buildReturnLine() {
    const kit::Array rows = lineStore().selectFromSQL("SELECT id, end_station FROM lines WHERE name = " +
                                                      sqlText(name_) + " AND id <> " + std::to_string(key_) +
                                                      " ORDER BY direction LIMIT 1");
    if (rows.empty()) return;
    returnKey_ = getLongLongValueValueForKey(rows.front(), "id", 0);
    returnEndStation_ = textValueForKey(rows.front(), "end_station", "");
}
