/*
 * Builds stations from API or store dictionaries and lists the store's station names. initWithDict
 * finds its five keys in one findValues call and converts each, keeping the field's default when a
 * key is missing, and scales micro-degree positions to degrees.
 */
#include "core/Station.h"

#include <array>

#include "core/Db.h"

#include "util/DictionaryHelpers.h"
#include "util/Model.h"
#include "util/ObjectHelpers.h"

namespace {

// No real latitude or longitude exceeds 180, so two larger values can only be
// micro-degrees; a single large one is left alone rather than guessed at.
kit::Coordinate2D degreesFrom(double lat, double lng) {
    // Example: 39915000 and 116404000 become 39.915 and 116.404.
    if (lat > 180 && lng > 180) return {lat / 1000000, lng / 1000000};
    return {lat, lng};
}

}  // namespace

std::shared_ptr<Station> Station::initWithDict(const kit::Value& dict) {
    auto station = std::make_shared<Station>();
    if (!dict.isDictionary()) return station;
    // The enum's order must match the keys array, since found is indexed by it.
    enum { Id, Name, Seq, Lat, Lng };
    static constexpr std::array<std::string_view, 5> keys = {"id", "name", "seq", "lat", "lng"};
    const auto found = findValues(dict, keys);
    station->key_ = longLongFromValue(found[Id], station->key_);
    station->name_ = textFromValue(found[Name], station->name_);
    station->seq_ = intFromValue(found[Seq], station->seq_);
    // A missing latitude or longitude reads as 0, which leaves both values unscaled.
    station->coordinate_ = degreesFrom(doubleFromValue(found[Lat], 0), doubleFromValue(found[Lng], 0));
    return station;
}

std::vector<std::shared_ptr<Station>> Station::buildUpWithValue(const kit::Value& value) {
    return ::buildUpWithValue<Station>(value);
}

std::vector<std::string> Station::allStations() {
    std::vector<std::string> names;
    for (const kit::Value& row : Db::sharedDb()->selectFromSQL("SELECT DISTINCT name FROM stations ORDER BY name"))
        names.push_back(stringValueFromValue(row["name"]));
    return names;
}
