#pragma once
// Something placed on a map at a coordinate, with the title and subtitle its callout
// shows. The application's own records derive from it; a map asks its delegate for
// the view that shows each one. An annotation that moves calls coordinateDidChange,
// so that the maps showing it move its view.

#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Object.h"
#include "kit/location/Location.h"

namespace kit {

class MapView;

class Annotation : public Object {
    KIT_OBJECT;

protected:
    Annotation() = default;

public:
    // In the coordinate system of the map that shows it.
    virtual Coordinate2D coordinate() const = 0;
    virtual std::string title() const { return {}; }
    virtual std::string subtitle() const { return {}; }

protected:
    void coordinateDidChange();

private:
    friend class MapView;
    // The maps it is on, which hear of its moves.
    std::vector<std::weak_ptr<MapView>> maps_;
};

}  // namespace kit
