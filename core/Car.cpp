/*
 * Builds Car objects from the bus API's dictionaries. initWithDict looks up all ten keys in one
 * findValues call and reads each result with a typed helper. Most fields pass their own default as
 * the fallback, so a key that is absent or unreadable leaves the default in place.
 * buildUpWithValue hands a whole value to the shared generic builder.
 */
#include "core/Car.h"

#include <array>

#include "util/DictionaryHelpers.h"
#include "util/Model.h"
#include "util/ObjectHelpers.h"

std::shared_ptr<Car> Car::initWithDict(const kit::Value& dict) {
    auto car = std::make_shared<Car>();
    // Input that is not a dictionary still gives a Car, with every field at its default, never
    // null.
    if (!dict.isDictionary()) return car;
    // The enumerators index `found`, so their order must match `keys` entry for entry.
    enum { CarId, Name, StationId, StationState, Lat, Lng, Speed, Distance, WaitTime, GpsTime };
    static constexpr std::array<std::string_view, 10> keys = {
        "carid", "name", "stationid", "stationstate", "lat", "lng", "speed", "distance", "waittime", "gpstime"};
    const auto found = findValues(dict, keys);
    car->key_ = longLongFromValue(found[CarId], car->key_);
    car->name_ = textFromValue(found[Name], car->name_);
    car->number_ = car->name_;
    car->stationId_ = longLongFromValue(found[StationId], car->stationId_);
    car->stationState_ = intFromValue(found[StationState], car->stationState_);
    // Latitude and longitude fall back to 0 rather than to the current coordinate.
    car->coordinate_ = {doubleFromValue(found[Lat], 0), doubleFromValue(found[Lng], 0)};
    car->speed_ = doubleFromValue(found[Speed], car->speed_);
    car->distance_ = doubleFromValue(found[Distance], car->distance_);
    car->waittime_ = doubleFromValue(found[WaitTime], car->waittime_);
    // A missing or unparsable "gpstime" keeps created_at_, which is set to the clock's time when
    // the Car is constructed.
    car->created_at_ = dateFromValue(found[GpsTime], car->created_at_).value_or(car->created_at_);
    return car;
}

std::vector<std::shared_ptr<Car>> Car::buildUpWithValue(const kit::Value& value) {
    return ::buildUpWithValue<Car>(value);
}
