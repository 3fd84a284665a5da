#include "kit/map/MapView.h"

#include <algorithm>

#include "kit/location/CoordinateConversion.h"
#include "kit/location/LocationTracker.h"
#include "kit/ui/GraphicsContext.h"

namespace kit {

namespace {

const Color landColor = Color::rgb255(233, 229, 220);

}  // namespace

// The tracker's delegate is weak, so the view hands it this small object it owns.
struct MapView::TrackerListener : LocationTrackerDelegate {
    std::weak_ptr<MapView> view;
    void didUpdateLocations(LocationTracker&, const std::vector<Location>& locations) override {
        if (auto v = view.lock(); v && !locations.empty()) v->trackerDidUpdate(locations.back());
    }
    void didFailWithError(LocationTracker&, const LocationError& error) override {
        if (auto v = view.lock()) v->trackerDidFail(error);
    }
};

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

void MapView::setShowsUserLocation(bool shows) {
    if (shows == showsUserLocation()) return;
    if (!shows) {
        tracker_->stopUpdatingLocation();
        tracker_.reset();
        trackerListener_.reset();
        userLocation_.reset();
        return;
    }
    trackerListener_ = std::make_shared<TrackerListener>();
    trackerListener_->view = weakSelf<MapView>();
    tracker_ = make<LocationTracker>();
    tracker_->setDelegate(trackerListener_);
    tracker_->startUpdatingLocation();
}

void MapView::trackerDidUpdate(const Location& wgs84) {
    userLocation_ = Location(wgs84ToGcj02(wgs84.coordinate()), wgs84.altitude(), wgs84.horizontalAccuracy(),
                             wgs84.verticalAccuracy(), wgs84.course(), wgs84.speed(), wgs84.timestamp());
    setNeedsDisplay();
    if (auto d = delegate()) d->didUpdateUserLocation(*this, *userLocation_);
}

void MapView::trackerDidFail(const LocationError& error) {
    if (auto d = delegate()) d->didFailToLocateUser(*this, error);
}

bool MapView::paintBackground(GraphicsContext& g, const Rect& b) const {
    if (!backgroundColor().isClear()) return false;
    g.setFillColor(landColor);
    g.fillRect(b);
    return true;
}

}  // namespace kit
