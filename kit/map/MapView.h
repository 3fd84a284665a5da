#pragma once
// The map on screen: the region it shows and the annotations placed on it, in the map
// service's coordinate system. Only what the application's helpers need so far.

#include <memory>
#include <vector>

#include "kit/location/Location.h"
#include "kit/ui/View.h"

namespace kit {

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
public:
    explicit MapView(Rect frame = {});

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

private:
    CoordinateRegion region_;
    std::vector<std::shared_ptr<Object>> annotations_;
};

}  // namespace kit
