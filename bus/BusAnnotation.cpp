/*
 * Creates annotations through kit::make and moves them by storing the coordinate before calling
 * coordinateDidChange. It reads the shown model from the variant by kind, returning nullptr when
 * the variant holds another kind.
 */
#include "bus/BusAnnotation.h"

std::shared_ptr<BusAnnotation> BusAnnotation::annotationWithCoordinate(kit::Coordinate2D coordinate) {
    return kit::make<BusAnnotation>(coordinate);
}

void BusAnnotation::setCoordinate(kit::Coordinate2D coordinate) {
    coordinate_ = coordinate;
    coordinateDidChange();
}

std::shared_ptr<Car> BusAnnotation::bus() const {
    const auto* bus = std::get_if<std::shared_ptr<Car>>(&car_);
    return bus ? *bus : nullptr;
}

std::shared_ptr<Station> BusAnnotation::station() const {
    const auto* station = std::get_if<std::shared_ptr<Station>>(&car_);
    return station ? *station : nullptr;
}
