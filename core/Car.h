#pragma once
// A bus now in service on a line direction: where it is along the line and how long
// the server expects it to take to reach the rider's waiting station.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"
#include "kit/location/Location.h"

class Car {
public:
    // Leaving a station: the bus is between `stationId` and the next station.
    static constexpr int32_t kStateLeft = 2;

    // Reads "carid", "name", "stationid", "stationstate", "lat", "lng", "speed",
    // "distance", "waittime" and "gpstime" when the value is a dictionary.
    static std::shared_ptr<Car> initWithDict(const kit::Value& dict);
    static std::vector<std::shared_ptr<Car>> buildUpWithValue(const kit::Value& value);

    // 0 stands for a bus that has not departed yet.
    int64_t key() const { return key_; }
    void setKey(int64_t key) { key_ = key; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // The number riders see; the reply's "name" as well.
    const std::string& number() const { return number_; }
    void setNumber(std::string number) { number_ = std::move(number); }
    // The station the bus is at, or has last left when `stationState` is kStateLeft.
    int64_t stationId() const { return stationId_; }
    void setStationId(int64_t stationId) { stationId_ = stationId; }
    int32_t stationState() const { return stationState_; }
    void setStationState(int32_t stationState) { stationState_ = stationState; }
    // Index of `stationId` in the line's stations; the line's builder fills it in.
    int32_t stationIndex() const { return stationIndex_; }
    void setStationIndex(int32_t stationIndex) { stationIndex_ = stationIndex; }
    kit::Coordinate2D coordinate() const { return coordinate_; }
    void setCoordinate(kit::Coordinate2D coordinate) { coordinate_ = coordinate; }
    double speed() const { return speed_; }
    void setSpeed(double speed) { speed_ = speed; }
    double distance() const { return distance_; }
    void setDistance(double distance) { distance_ = distance; }
    // Seconds until the bus reaches the waiting station, as the server estimates.
    double waittime() const { return waittime_; }
    void setWaittime(double waittime) { waittime_ = waittime; }
    // Time of the position.
    kit::TimeInterval created_at() const { return created_at_; }
    void setCreated_at(kit::TimeInterval createdAt) { created_at_ = createdAt; }

private:
    int64_t key_ = 0;
    std::string name_;
    std::string number_;
    int64_t stationId_ = 0;
    int32_t stationState_ = 0;
    int32_t stationIndex_ = 0;
    kit::Coordinate2D coordinate_;
    double speed_ = 0;
    double distance_ = 0;
    double waittime_ = 0;
    kit::TimeInterval created_at_ = kit::Clock::currentTime();
};
