#pragma once
// The track of a line direction on the line maps: fetched once through the file
// cache and kept in the direction, so that the next map of it needs no request, and
// drawn as one polyline through its points in order.

#include <functional>
#include <memory>
#include <vector>

#include "core/SubBus.h"
#include "kit/location/Location.h"
#include "kit/map/Polyline.h"

namespace lineTrack {

// Whether the direction holds track points already.
bool isLoaded(const SubBus& sub);
// Runs ready on the main queue once the direction holds its track, or once the file
// cache has answered without one (the cache shows its own toast on failure). With the
// points already there it runs at the next turn of the main run loop.
void load(const std::shared_ptr<SubBus>& sub, std::function<void()> ready);
// The points of the direction's track, a missing value read as 0.
std::vector<kit::Coordinate2D> coordinates(const SubBus& sub);
// Titled with the direction's id.
std::shared_ptr<kit::Polyline> polyline(const SubBus& sub, std::vector<kit::Coordinate2D> coordinates);

}  // namespace lineTrack
