#pragma once
// A place the map service offers for a name that fits several: its name, its city
// and its position in the map service's coordinates.

#include <string>
#include <utility>

#include "kit/foundation/Object.h"
#include "kit/location/Location.h"

namespace kit {

class PlaceCandidate : public Object {
    KIT_OBJECT;

protected:
    PlaceCandidate() = default;

public:
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& city() const { return city_; }
    void setCity(std::string city) { city_ = std::move(city); }
    Coordinate2D position() const { return position_; }
    void setPosition(Coordinate2D position) { position_ = position; }

private:
    std::string name_;
    std::string city_;
    Coordinate2D position_;
};

}  // namespace kit
