/*
 * Builds cars from the search's dictionaries, with missing keys read as 0 or empty text. The
 * distance stays 0 until the car home sets it.
 */
#include "carservice/VyxCar.h"

#include "util/DictionaryHelpers.h"
#include "util/Model.h"

std::shared_ptr<VyxCar> VyxCar::initWithDict(const kit::Value& dict) {
    auto car = std::make_shared<VyxCar>();
    if (!dict.isDictionary()) return car;
    // The id is read as 64 bits and narrowed to the 32 bits the key holds.
    car->key_ = int32_t(getLongLongValueValueForKey(dict, "car_id", 0));
    car->number_ = textValueForKey(dict, "plate_num");
    car->coordinate_ = {getDoubleValueForKey(dict, "lat", 0), getDoubleValueForKey(dict, "lng", 0)};
    car->status_ = int32_t(getLongLongValueValueForKey(dict, "status", 0));
    car->type_ = textValueForKey(dict, "car_type");
    return car;
}

std::vector<std::shared_ptr<VyxCar>> VyxCar::buildUpWithValue(const kit::Value& value) {
    return ::buildUpWithValue<VyxCar>(value);
}

std::string VyxCar::statusString() const { return status_ == kStatusBusy ? "繁忙" : "空闲"; }
