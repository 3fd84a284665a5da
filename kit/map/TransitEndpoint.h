#pragma once
// One end of a route search: a display name and a position in the map service's
// coordinates. The search uses the position when there is one and the name
// otherwise; (0, 0) means no position.

#include <string>
#include <utility>

#include "kit/foundation/Object.h"
#include "kit/location/Location.h"

namespace kit {

class TransitEndpoint : public Object {
    KIT_OBJECT;

protected:
    TransitEndpoint() = default;

public:
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    Coordinate2D position() const { return position_; }
    void setPosition(Coordinate2D position) { position_ = position; }
    bool hasPosition() const { return position_.latitude != 0 || position_.longitude != 0; }

private:
    std::string name_;
    Coordinate2D position_;
};

}  // namespace kit
