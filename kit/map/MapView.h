#pragma once
// The map on screen: the region it shows and the annotations placed on it, in the map
// service's coordinate system. Only what the application's helpers need so far.

#include <memory>
#include <optional>
#include <vector>

#include "kit/location/Location.h"
#include "kit/map/MapViewDelegate.h"
#include "kit/ui/View.h"

namespace kit {

class LocationTracker;

struct CoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
    bool operator==(const CoordinateSpan&) const = default;
};

struct CoordinateRegion {
    Coordinate2D center;
    CoordinateSpan span;
    bool operator==(const CoordinateRegion&) const = default;
};

class MapView : public View {
    KIT_OBJECT;

protected:
    explicit MapView(Rect frame = {});

public:
    const CoordinateRegion& region() const { return region_; }
    void setRegion(const CoordinateRegion& region, bool animated = false);
    Coordinate2D centerCoordinate() const { return region_.center; }
    // Moves the region's centre and keeps its span.
    void setCenterCoordinate(Coordinate2D center, bool animated = false);

    // Any object can stand for an annotation until annotation views arrive.
    const std::vector<std::shared_ptr<Object>>& annotations() const { return annotations_; }
    void addAnnotation(std::shared_ptr<Object> annotation);
    void addAnnotations(const std::vector<std::shared_ptr<Object>>& annotations);
    void removeAnnotation(const Object* annotation);
    // By value, so that a map's own list can be passed.
    void removeAnnotations(std::vector<std::shared_ptr<Object>> annotations);

    std::shared_ptr<MapViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MapViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // While on, the view follows the device's position through a location tracker of
    // its own, whether or not it is on screen, and tells its delegate.
    bool showsUserLocation() const { return tracker_ != nullptr; }
    void setShowsUserLocation(bool shows);
    // The latest device position in the system map framework's coordinates (GCJ-02);
    // none until one arrives while showing the user location.
    const std::optional<Location>& userLocation() const { return userLocation_; }

    // No map tiles yet: the land shows where the map has no background colour of its own.
    bool paintBackground(GraphicsContext& context, const Rect& bounds) const override;

private:
    struct TrackerListener;
    void trackerDidUpdate(const Location& wgs84);
    void trackerDidFail(const LocationError& error);

    CoordinateRegion region_;
    std::vector<std::shared_ptr<Object>> annotations_;
    std::weak_ptr<MapViewDelegate> delegate_;
    std::shared_ptr<LocationTracker> tracker_;
    std::shared_ptr<TrackerListener> trackerListener_;
    std::optional<Location> userLocation_;
};

}  // namespace kit
