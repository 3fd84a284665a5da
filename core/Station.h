#pragma once
// A station of a bus line direction, as the bus API and the line-data files describe it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Value.h"
#include "kit/location/Location.h"

class Station {
public:
    // Reads "id", "name", "seq", "lat" and "lng" when the value is a dictionary; anything
    // else gives a station with every field at its default.
    static std::shared_ptr<Station> initWithDict(const kit::Value& dict);
    static std::vector<std::shared_ptr<Station>> buildUpWithValue(const kit::Value& value);
    // The distinct station names of the local line store, in name order.
    static std::vector<std::string> allStations();

    int64_t key() const { return key_; }
    void setKey(int64_t key) { key_ = key; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // Order number within its line.
    int32_t seq() const { return seq_; }
    void setSeq(int32_t seq) { seq_ = seq; }
    // In the map platform's coordinate system, degrees.
    kit::Coordinate2D coordinate() const { return coordinate_; }
    void setCoordinate(kit::Coordinate2D coordinate) { coordinate_ = coordinate; }

private:
    int64_t key_ = 0;
    std::string name_;
    int32_t seq_ = 0;
    kit::Coordinate2D coordinate_;
};
