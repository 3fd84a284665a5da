#pragma once
// A second listener a screen can hang on a map view besides its delegate, for taps on
// callout accessories. The map view knows nothing of it: the value is kept beside the
// view, for as long as the view lives.

#include <memory>

namespace kit {
class AnnotationView;
class Control;
class MapView;
}  // namespace kit

class MapCalloutDelegate {
public:
    virtual ~MapCalloutDelegate() = default;
    virtual void calloutAccessoryControlTapped(kit::MapView& mapView, const std::shared_ptr<kit::AnnotationView>& view,
                                               kit::Control& control) = 0;
};

// Held weakly: the screens that set it own the map.
std::shared_ptr<MapCalloutDelegate> otherDelegate(const kit::MapView& mapView);
void setOtherDelegate(const kit::MapView& mapView, std::weak_ptr<MapCalloutDelegate> delegate);
