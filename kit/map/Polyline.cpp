/*
 * Builds polylines through make and describes them by their point count.
 */
#include "kit/map/Polyline.h"

namespace kit {

Polyline::Polyline(std::vector<Coordinate2D> coordinates) : coordinates_(std::move(coordinates)) {}

std::shared_ptr<Polyline> Polyline::withCoordinates(std::vector<Coordinate2D> coordinates) {
    return make<Polyline>(std::move(coordinates));
}

// Three coordinates give "polyline 3 points".
std::string Polyline::describe() const { return "polyline " + std::to_string(coordinates_.size()) + " points"; }

}  // namespace kit
