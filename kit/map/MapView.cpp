#include "kit/map/MapView.h"

#include <algorithm>

namespace kit {

MapView::MapView(Rect frame) : View(frame) {}

void MapView::setRegion(const CoordinateRegion& region, bool animated) {
    region_ = region;
    setNeedsDisplay();
}

void MapView::setCenterCoordinate(Coordinate2D center, bool animated) {
    setRegion({center, region_.span}, animated);
}

void MapView::addAnnotation(std::shared_ptr<Object> annotation) {
    if (!annotation) return;
    annotations_.push_back(std::move(annotation));
    setNeedsDisplay();
}

void MapView::addAnnotations(const std::vector<std::shared_ptr<Object>>& annotations) {
    for (const auto& annotation : annotations) addAnnotation(annotation);
}

void MapView::removeAnnotation(const Object* annotation) {
    std::erase_if(annotations_, [&](const auto& a) { return a.get() == annotation; });
    setNeedsDisplay();
}

void MapView::removeAnnotations(std::vector<std::shared_ptr<Object>> annotations) {
    for (const auto& annotation : annotations) removeAnnotation(annotation.get());
}

}  // namespace kit
