#include "core/Car.h"

#include "util/DictionaryHelpers.h"
#include "util/Model.h"
#include "util/ObjectHelpers.h"

std::shared_ptr<Car> Car::initWithDict(const kit::Value& dict) {
    auto car = std::make_shared<Car>();
    if (!dict.isDictionary()) return car;
    car->key_ = getLongLongValueValueForKey(dict, "carid", car->key_);
    car->name_ = textValueForKey(dict, "name", car->name_);
    car->number_ = car->name_;
    car->stationId_ = getLongLongValueValueForKey(dict, "stationid", car->stationId_);
    car->stationState_ = getIntValueForKey(dict, "stationstate", car->stationState_);
    car->coordinate_ = {getDoubleValueForKey(dict, "lat", 0), getDoubleValueForKey(dict, "lng", 0)};
    car->speed_ = getDoubleValueForKey(dict, "speed", car->speed_);
    car->distance_ = getDoubleValueForKey(dict, "distance", car->distance_);
    car->waittime_ = getDoubleValueForKey(dict, "waittime", car->waittime_);
    car->created_at_ = getDateValueForKey(dict, "gpstime", car->created_at_).value_or(car->created_at_);
    return car;
}

std::vector<std::shared_ptr<Car>> Car::buildUpWithValue(const kit::Value& value) {
    return ::buildUpWithValue<Car>(value);
}
