#pragma once
// A shared car of the car service as the car search finds it, with its distance from the
// rider, which the car home works out.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Value.h"
#include "kit/location/Location.h"

class VyxCar {
public:
    static constexpr int32_t kStatusBusy = 1;

    VyxCar() = default;

    // Reads "car_id", "plate_num", "car_type", "status", "lat" and "lng" when the value
    // is a dictionary.
    static std::shared_ptr<VyxCar> initWithDict(const kit::Value& dict);
    // One car per element of an array, in order; anything else gives none.
    static std::vector<std::shared_ptr<VyxCar>> buildUpWithValue(const kit::Value& value);

    // "繁忙" when busy, else "空闲".
    std::string statusString() const;

    // Sent back as "car_id" when reserving.
    int32_t key() const { return key_; }
    void setKey(int32_t key) { key_ = key; }
    // The plate.
    const std::string& number() const { return number_; }
    void setNumber(std::string number) { number_ = std::move(number); }
    // The model.
    const std::string& type() const { return type_; }
    void setType(std::string type) { type_ = std::move(type); }
    int32_t status() const { return status_; }
    void setStatus(int32_t status) { status_ = status; }
    // Metres from the rider; 0 while the rider's position is unknown.
    float distance() const { return distance_; }
    void setDistance(float distance) { distance_ = distance; }
    // In the system map's coordinates, as the search asks for them.
    kit::Coordinate2D coordinate() const { return coordinate_; }
    void setCoordinate(kit::Coordinate2D coordinate) { coordinate_ = coordinate; }

private:
    int32_t key_ = 0;
    std::string number_;
    std::string type_;
    int32_t status_ = 0;
    float distance_ = 0;
    kit::Coordinate2D coordinate_;
};
