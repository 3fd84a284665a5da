/*
 * Stores an annotation's coordinate and texts, reporting only real coordinate changes.
 */
#include "kit/map/PointAnnotation.h"

namespace kit {

PointAnnotation::PointAnnotation(Coordinate2D coordinate, std::string title, std::string subtitle)
    : coordinate_(coordinate), title_(std::move(title)), subtitle_(std::move(subtitle)) {}

void PointAnnotation::setCoordinate(Coordinate2D coordinate) {
    // An equal coordinate returns early and skips coordinateDidChange.
    if (coordinate == coordinate_) return;
    coordinate_ = coordinate;
    coordinateDidChange();
}

}  // namespace kit
