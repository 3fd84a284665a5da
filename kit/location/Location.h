#pragma once
// A position fix of the device: WGS-84 degrees with the accuracies, heading and speed
// the location source reported, and the time of the fix.

#include <optional>
#include <string_view>

#include "kit/foundation/Clock.h"

namespace kit {

struct Coordinate2D {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const Coordinate2D&) const = default;
};

// "LAT,LNG" or "LAT LNG" in degrees; nullopt unless both are numbers in range.
std::optional<Coordinate2D> parseCoordinate(std::string_view text);

class Location {
public:
    Location() = default;
    // A bare position as the phone makes one: taken now, altitude unknown (vertical
    // accuracy -1), course and speed unknown (-1).
    Location(double latitude, double longitude);
    Location(Coordinate2D coordinate, double altitude, double horizontalAccuracy, double verticalAccuracy,
             double course, double speed, TimeInterval timestamp);

    Coordinate2D coordinate() const { return coordinate_; }
    double altitude() const { return altitude_; }
    double horizontalAccuracy() const { return horizontalAccuracy_; }
    double verticalAccuracy() const { return verticalAccuracy_; }
    double course() const { return course_; }
    double speed() const { return speed_; }
    TimeInterval timestamp() const { return timestamp_; }

    // Great-circle distance in metres on a sphere of the equatorial radius.
    double distanceFromLocation(const Location& other) const;

    bool operator==(const Location&) const = default;

private:
    Coordinate2D coordinate_;
    double altitude_ = 0;
    double horizontalAccuracy_ = 0;
    double verticalAccuracy_ = 0;
    double course_ = 0;
    double speed_ = 0;
    TimeInterval timestamp_ = 0;
};

}  // namespace kit
